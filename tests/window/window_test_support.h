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

#include "texts/text_set.h"

// A parameter of the tests that run once per language prints as its language code, so the
// test names stay the same from run to run.
inline void PrintTo(const TextSet* set, std::ostream* os) { *os << set->lang; }

// The texts of every label below `widget`, depth first in creation order.
inline QStringList label_texts(const QWidget* widget) {
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>()) texts << label->text();
    return texts;
}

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
