#pragma once

// A label that reports a left-button press and the pointer entering and leaving it.

#include <QLabel>
#include <functional>

class ClickLabel : public QLabel {
    Q_OBJECT

  public:
    using Handler = std::function<void()>;
    explicit ClickLabel(QWidget* parent) : QLabel(parent) {}

    Handler on_click;
    Handler on_enter;
    Handler on_leave;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
