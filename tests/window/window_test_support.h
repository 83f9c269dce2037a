#pragma once

// Helpers shared by the window tests.

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <functional>
#include <ostream>

#include "tests/support/widget_texts.h"
#include "texts/text_set.h"

using qt_test_support::label_texts;

// A parameter of the tests that run once per language prints as its language code, so the
// test names stay the same from run to run.
inline void PrintTo(const TextSet* set, std::ostream* os) { *os << set->lang; }

inline void send_enter(QWidget* widget, QPoint global = QPoint(100, 100)) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(global));
    QApplication::sendEvent(widget, &enter);
}

inline void send_leave(QWidget* widget) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

inline void send_wheel(QWidget* widget, int delta) {
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}
