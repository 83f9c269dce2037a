#include "window/dark_entry.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleHints>

#include "engine/palette.h"
#include "window/widget_kit.h"

using engine::C;

namespace {

// Lets Qt draw no cursor of its own (a cursor zero pixels wide).
class NoTextCursorStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_TextCursorWidth) return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QString entry_style() {
    return QStringLiteral(
               "QLineEdit { background: %1; color: %2; selection-background-color: %3;"
               " selection-color: %2; border: 1px solid %4; padding: 7px 4px; }"
               "QLineEdit:focus { border: 1px solid %5; }")
        .arg(qs(C.input_bg), qs(C.text), qs(C.select), qs(C.border), qs(C.accent));
}

}  // namespace

DarkEntry::DarkEntry(QWidget* parent) : QLineEdit(parent) {
    auto* style = new NoTextCursorStyle;
    style->setParent(this);
    setStyle(style);
    // The style sheet is laid over the style set above, which keeps the zero-width cursor.
    setStyleSheet(entry_style());
    setFrame(false);

    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    blink_.setInterval(flash > 0 ? flash / 2 : 500);
    connect(&blink_, &QTimer::timeout, this, [this] {
        blink_on_ = !blink_on_;
        update();
    });
    // Typing and moving the cursor show it at once, as Qt does with its own.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { restart_blink(); });
    connect(this, &QLineEdit::textChanged, this, [this] { restart_blink(); });
}

void DarkEntry::restart_blink() {
    if (!hasFocus()) return;
    blink_on_ = true;
    if (QGuiApplication::styleHints()->cursorFlashTime() > 0) blink_.start();
    update();
}

void DarkEntry::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    restart_blink();
}

void DarkEntry::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    blink_.stop();
    blink_on_ = false;
    update();
}

void DarkEntry::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!cursor_shown() || isReadOnly()) return;
    const QRect at = cursorRect();
    QPainter painter(this);
    painter.fillRect(QRect(at.center().x(), at.top(), 1, at.height()), qcolor(C.accent));
}
