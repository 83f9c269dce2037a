#include "window/dark_entry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleHints>
#include <QStyleOption>

#include "engine/palette.h"
#include "window/widget_kit.h"

using engine::C;

namespace {

// The field's look, drawn by the style rather than a style sheet per field (each one parsed and
// matched on its own): the field filled in its base colour inside a one-pixel ring, `border`
// or, while the field has the keyboard focus, `accent`, and no cursor of Qt's own (a cursor
// zero pixels wide). The ring and the padding inside it are the field's text margins, so the
// style adds nothing round its contents.
class EntryStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_TextCursorWidth) return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_PanelLineEdit) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        painter->fillRect(option->rect, option->palette.brush(QPalette::Base));
        draw_ring(*painter, option->rect,
                  qcolor(option->state & State_HasFocus ? C.accent : C.border));
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_LineEdit) return size;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
};

// One for every field: a proxy without a base style makes its own copy of the application's
// style. It lives as long as the application.
QStyle* entry_style() {
    static QPointer<EntryStyle> shared;
    if (!shared) {
        shared = new EntryStyle;
        shared->setParent(QCoreApplication::instance());
    }
    return shared;
}

}  // namespace

DarkEntry::DarkEntry(QWidget* parent) : QLineEdit(parent) {
    setStyle(entry_style());
    QPalette colours = palette();
    colours.setColor(QPalette::Base, qcolor(C.input_bg));
    colours.setColor(QPalette::Text, qcolor(C.text));
    colours.setColor(QPalette::Highlight, qcolor(C.select));
    colours.setColor(QPalette::HighlightedText, qcolor(C.text));
    setPalette(colours);
    // The ring (1 pixel) and the padding inside it: 7 pixels above and below, 4 at the sides.
    setTextMargins(5, 8, 5, 8);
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
