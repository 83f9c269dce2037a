// Reading what a widget tree shows, for the Qt tests' assertions.
#pragma once

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace qt_test_support {

// The texts of every label below `widget`, depth first in creation order.
inline QStringList label_texts(const QWidget* widget) {
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>()) texts << label->text();
    return texts;
}

}  // namespace qt_test_support
