#include "window/scroll_panel.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "engine/palette.h"

using engine::C;

WheelSlot::WheelSlot(QObject* owner) : QObject(owner) { qApp->installEventFilter(this); }

WheelSlot::~WheelSlot() { qApp->removeEventFilter(this); }

bool WheelSlot::eventFilter(QObject* watched, QEvent* event) {
    // Only at widgets: the same event passes the native window first. An open pop-up (a
    // drop-down list) keeps its own wheel.
    if (event->type() == QEvent::Wheel && bound_ && watched->isWidgetType() &&
        !QApplication::activePopupWidget()) {
        bound_->on_wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    return false;
}

namespace {

QString scrollbar_style() {
    // %1 trough (bg), %2 slider (panel), %3 slider under the pointer or dragged (accent)
    return QStringLiteral(
               "QScrollBar:vertical { background: %1; width: 8px; margin: 0; border: none; }"
               "QScrollBar::handle:vertical { background: %2; min-height: 20px; }"
               "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed"
               " { background: %3; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
               " { height: 0; border: none; background: none; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(qs(C.bg), qs(C.panel), qs(C.accent));
}

}  // namespace

int ScrollPanel::wheel_step(int delta) {
    // Floor division: toward minus infinity, so -60 gives a step of 1 and 60 a step of 0.
    int quotient = delta / 120;
    if (delta % 120 != 0 && delta < 0) --quotient;
    return -quotient;
}

ScrollPanel::ScrollPanel(QWidget* parent, WheelSlot* wheel)
    : RingFrame(parent, C.panel, C.border), wheel_(wheel) {
    auto* row = tight_layout<QHBoxLayout>(this);

    canvas = new QScrollArea(this);
    canvas->setFrameShape(QFrame::NoFrame);
    canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas->setWidgetResizable(true);  // the content is as wide as the visible area
    set_background(canvas, C.panel);
    set_background(canvas->viewport(), C.panel);

    // The panel's own scrollbar, outside the visible area, mirrors the canvas's.
    sb = new QScrollBar(Qt::Vertical, this);
    sb->setStyleSheet(scrollbar_style());
    sb->setFixedWidth(8);
    QScrollBar* view_bar = canvas->verticalScrollBar();
    connect(view_bar, &QScrollBar::rangeChanged, sb, &QScrollBar::setRange);
    connect(view_bar, &QScrollBar::valueChanged, sb, &QScrollBar::setValue);
    connect(sb, &QScrollBar::valueChanged, view_bar, &QScrollBar::setValue);
    connect(view_bar, &QScrollBar::rangeChanged, sb,
            [this, view_bar] { sb->setPageStep(view_bar->pageStep()); });

    row->addWidget(canvas, 1);
    row->addWidget(sb);

    inner = new QWidget;
    set_background(inner, C.panel);
    // Exactly as wide as the visible area, even where its content would want more.
    inner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    canvas->setWidget(inner);

    canvas->viewport()->installEventFilter(this);
    // The wheel over the panel's own scrollbar moves the view as over the panel, not by the
    // scrollbar's few pixels.
    sb->installEventFilter(this);
}

bool ScrollPanel::eventFilter(QObject* watched, QEvent* event) {
    // Moving between the visible area and the widgets inside it is no enter or leave here.
    if (watched == sb && event->type() == QEvent::Wheel) {
        on_wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    if (watched == canvas->viewport()) {
        if (event->type() == QEvent::Enter && wheel_) {
            wheel_->bind(this);
        } else if (event->type() == QEvent::Leave && wheel_) {
            wheel_->unbind();
        }
    }
    return RingFrame::eventFilter(watched, event);
}

void ScrollPanel::scroll_units(int step) {
    QScrollBar* bar = canvas->verticalScrollBar();
    const int height = canvas->viewport()->height();
    // A unit is a tenth of the visible height; the new top is cut to a whole pixel.
    const int top = static_cast<int>(bar->value() + step * 0.1 * height);
    bar->setValue(top);  // the bar keeps the view within the content
}

ScrollPanel* place_scroll_panel(QWidget* body, WheelSlot* wheel, int column, int left_gap,
                                int right_gap) {
    auto* panel = new ScrollPanel(body, wheel);
    panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* cell = new QHBoxLayout;
    cell->setContentsMargins(left_gap, 0, right_gap, 0);
    cell->setSpacing(0);
    cell->addWidget(panel);
    static_cast<QGridLayout*>(body->layout())->addLayout(cell, 0, column);
    return panel;
}
