#pragma once

// The single-line entry of the form: the dark field with a one-pixel ring (accent while it has
// the keyboard focus) and an insertion cursor drawn in the accent colour. Qt draws a line
// edit's cursor in its text colour, so the field hides Qt's cursor and blinks its own.

#include <QLineEdit>
#include <QTimer>

class DarkEntry : public QLineEdit {
    Q_OBJECT

  public:
    explicit DarkEntry(QWidget* parent);

    // Whether the accent cursor is drawn right now (focused and in the visible blink phase).
    bool cursor_shown() const { return hasFocus() && blink_on_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void restart_blink();

    QTimer blink_;
    bool blink_on_ = false;
};
