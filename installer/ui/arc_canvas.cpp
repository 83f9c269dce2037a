/*
 * Paints a fixed square widget showing a full ring with an arc drawn over it; set_start_angle
 * stores the angle and asks for a repaint, and paintEvent draws both shapes from the stored style.
 */
#include "installer/ui/arc_canvas.h"

#include <QPainter>
#include <QPen>

namespace varnel {

ArcCanvas::ArcCanvas(const ArcStyle& style, int size, QWidget* parent)
    : QWidget(parent), style_(style) {
    setFixedSize(size, size);
    setFocusPolicy(Qt::NoFocus);
    // Only a valid colour fills the background; otherwise autofill stays off and the parent's
    // background shows through.
    if (style_.background.isValid()) {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, style_.background);
        setPalette(pal);
    }
}

void ArcCanvas::set_start_angle(int degrees) {
    start_angle_ = degrees;
    update();
}

void ArcCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(style_.ring_colour, style_.line_width));
    // The ring is drawn first, so the arc painted next lies on top of it.
    painter.drawEllipse(style_.box);
    QPen arc_pen(style_.arc_colour, style_.line_width);
    // Flat caps end the arc exactly at its start and end angles instead of extending past them by
    // half the line width.
    arc_pen.setCapStyle(Qt::FlatCap);
    painter.setPen(arc_pen);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawArc(style_.box, start_angle_ * 16, style_.extent * 16);
}

}  // namespace varnel
