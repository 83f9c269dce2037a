#pragma once

// A bordered panel that scrolls one content frame vertically. The content is always exactly
// as wide as the visible area and as tall as it needs; the wheel scrolls the panel only while
// the pointer is inside its visible area (not over its scrollbar or border).

#include <QObject>
#include <QPointer>

#include "window/widget_kit.h"

class QScrollArea;
class QScrollBar;
class ScrollPanel;

// The one application-wide wheel slot that the panels of a window share: the last panel the
// pointer entered owns it, and leaving any panel empties it. While it is filled, every wheel
// event of the application scrolls that panel.
class WheelSlot : public QObject {
    Q_OBJECT

  public:
    explicit WheelSlot(QObject* owner);
    ~WheelSlot() override;

    void bind(ScrollPanel* panel) { bound_ = panel; }
    void unbind() { bound_ = nullptr; }
    ScrollPanel* bound() const { return bound_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<ScrollPanel> bound_;
};

class ScrollPanel : public RingFrame {
    Q_OBJECT

  public:
    ScrollPanel(QWidget* parent, WheelSlot* wheel);

    // Units to scroll for a wheel delta (120 per notch, positive away from the user): minus
    // the delta floor-divided by 120.
    static int wheel_step(int delta);
    // Moves the view by `step` units of a tenth of the visible height, within the content.
    void scroll_units(int step);
    // The wheel handler: scrolls by wheel_step(delta).
    void on_wheel(int delta) { scroll_units(wheel_step(delta)); }

    QScrollArea* canvas;
    QScrollBar* sb;
    QWidget* inner;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<WheelSlot> wheel_;
};

// Puts a new scrolling panel into grid column `column` of `body`, `left_gap` and `right_gap`
// pixels from the column's edges. The column's width follows the body's grid, not the
// panel's content.
ScrollPanel* place_scroll_panel(QWidget* body, WheelSlot* wheel, int column, int left_gap,
                                int right_gap);
