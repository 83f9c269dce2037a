#pragma once

// A label that reports a left-button press and the pointer entering and leaving it. Its text
// and font are set once (only its colours change), so it is sized once.

#include <functional>

#include "window/widget_kit.h"

class ClickLabel : public StaticLabel {
    Q_OBJECT

  public:
    using Handler = std::function<void()>;
    explicit ClickLabel(QWidget* parent) : StaticLabel(parent) {}

    Handler on_click;
    Handler on_enter;
    Handler on_leave;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
