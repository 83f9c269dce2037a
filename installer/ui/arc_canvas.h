// A small square canvas with a ring and a 95-degree open arc on it: the turning mark of the
// splash and of the installer's status row. Angles are in degrees, counter-clockwise from
// the three o'clock direction, so a falling start angle turns the arc clockwise.
#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

namespace varnel {

struct ArcStyle {
    QRectF box;          // bounding box of ring and arc, in canvas coordinates
    QColor ring_colour;  // outline of the ring
    QColor arc_colour;   // outline of the arc
    QColor background;   // invalid: the parent's background shows through
    int line_width = 4;
    int extent = 95;  // degrees
};

class ArcCanvas : public QWidget {
    Q_OBJECT
  public:
    ArcCanvas(const ArcStyle& style, int size, QWidget* parent = nullptr);

    int start_angle() const { return start_angle_; }
    // Moves the arc; the extent stays.
    void set_start_angle(int degrees);
    const ArcStyle& style() const { return style_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ArcStyle style_;
    int start_angle_ = 0;
};

}  // namespace varnel
