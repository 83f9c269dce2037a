#include "window/click_label.h"

#include <QMouseEvent>

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && on_click) {
        // The handler may end this window (a language switch); copy it off the label first.
        Handler handler = on_click;
        handler();
        return;
    }
    StaticLabel::mousePressEvent(event);
}

void ClickLabel::enterEvent(QEnterEvent* event) {
    if (on_enter) on_enter();
    StaticLabel::enterEvent(event);
}

void ClickLabel::leaveEvent(QEvent* event) {
    if (on_leave) on_leave();
    StaticLabel::leaveEvent(event);
}
