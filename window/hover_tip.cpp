#include "window/hover_tip.h"

#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QWidget>

#include "engine/palette.h"
#include "window/widget_kit.h"

using engine::C;

HoverTip::HoverTip(QWidget* widget, QString text)
    : QObject(widget), widget_(widget), text_(std::move(text)) {
    widget->installEventFilter(this);
}

bool HoverTip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_) {
        if (event->type() == QEvent::Enter) {
            show(static_cast<QEnterEvent*>(event)->globalPosition().toPoint());
        } else if (event->type() == QEvent::Leave) {
            hide();
        }
    }
    return QObject::eventFilter(watched, event);
}

void HoverTip::show(QPoint global_pos) {
    // A tip still open (an enter without a leave) would otherwise stay on screen for good.
    hide();
    // A tool-tip window is not managed by the window manager: no title bar, no frame. It
    // belongs to the widget and goes with it.
    auto* tip = new WrappedLabel(widget_, text_, C.text_dim, C.card2, ui_font("Segoe UI", 8),
                                 QMargins(8, 4, 8, 4), 200);
    tip->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    tip->move(global_pos.x() + 10, global_pos.y() + 10);
    tip->show();
    tip_ = tip;
}

void HoverTip::hide() {
    if (tip_) delete tip_.data();
    tip_ = nullptr;
}
