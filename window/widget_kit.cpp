#include "window/widget_kit.h"

#include <QPainter>
#include <QPalette>
#include <QStyleOption>
#include <QVBoxLayout>
#include <algorithm>

QString qs(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QColor qcolor(std::string_view hex) { return QColor::fromString(QAnyStringView(hex)); }

namespace {

// Whether the nearest ancestor of `widget` that fills its background fills it in `colour`: then
// `widget` need not fill its own, which would paint the same pixels again.
bool ancestor_fills(const QWidget* widget, const QColor& colour) {
    for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (up->autoFillBackground()) return up->palette().color(QPalette::Window) == colour;
        if (up->isWindow()) break;
    }
    return false;
}

}  // namespace

void set_background(QWidget* widget, std::string_view colour) {
    const QColor wanted = qcolor(colour);
    // Already filling its background in that colour: nothing changes (a recalculation sets
    // the same colours again and again).
    if (widget->autoFillBackground() && widget->palette().color(QPalette::Window) == wanted) return;
    // A widget whose palette already holds the colour (from its parent) in front of an ancestor
    // filled with it shows that colour as it is.
    if (widget->palette().color(QPalette::Window) == wanted && ancestor_fills(widget, wanted))
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, wanted);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void set_foreground(QWidget* widget, std::string_view colour) {
    QPalette palette = widget->palette();
    const QColor wanted = qcolor(colour);
    // A colour the widget was given already: nothing changes.
    if (widget->testAttribute(Qt::WA_SetPalette) &&
        palette.isBrushSet(QPalette::Active, QPalette::WindowText) &&
        palette.color(QPalette::WindowText) == wanted)
        return;
    palette.setColor(QPalette::WindowText, wanted);
    widget->setPalette(palette);
}

QString background_of(const QWidget* widget) {
    return widget->palette().color(QPalette::Window).name();
}

QString foreground_of(const QWidget* widget) {
    return widget->palette().color(QPalette::WindowText).name();
}

namespace {

QLabel* set_up_label(QLabel* label, const QString& text, std::string_view foreground,
                     std::string_view background, const QFont& font) {
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font_for_text(font, text));
    QPalette palette = label->palette();
    const QColor fill = qcolor(background);
    palette.setColor(QPalette::Window, fill);
    palette.setColor(QPalette::WindowText, qcolor(foreground));
    label->setPalette(palette);
    label->setAutoFillBackground(!ancestor_fills(label, fill));
    return label;
}

}  // namespace

QLabel* make_label(QWidget* parent, const QString& text, std::string_view foreground,
                   std::string_view background, const QFont& font) {
    return set_up_label(new QLabel(parent), text, foreground, background, font);
}

QLabel* make_static_label(QWidget* parent, const QString& text, std::string_view foreground,
                          std::string_view background, const QFont& font,
                          StaticLabel::Height height) {
    return set_up_label(new StaticLabel(parent, height), text, foreground, background, font);
}

QSize StaticLabel::sizeHint() const {
    if (!size_.isValid()) {
        // What QLabel gives a plain text without word wrap, frame or indent: the text laid out
        // from the top. Centred in the tall box instead, a line height with a fraction starts
        // at a fraction of a pixel and rounds up one pixel taller.
        const Qt::Alignment placed =
            height_ == Height::as_qlabel ? alignment() & Qt::AlignHorizontal_Mask : alignment();
        QRect text_rect;
        if (one_line_layout() != nullptr) {
            const qreal big = 1 << 20;
            const qreal top = (placed & Qt::AlignVCenter) ? (big - layout_height_) / 2 : 0;
            text_rect = QRectF(0, top, layout_width_, layout_height_).toAlignedRect();
        } else {
            text_rect =
                fontMetrics().boundingRect(QRect(0, 0, 1 << 20, 1 << 20), int(placed), text());
        }
        const QMargins margins = contentsMargins();
        size_ = QSize(text_rect.width() + margins.left() + margins.right(),
                      text_rect.height() + margins.top() + margins.bottom());
    }
    return size_;
}

const QTextLayout* StaticLabel::one_line_layout() const {
    // Only what QLabel draws as one plain line: no line breaks or tabs (which QPainter
    // rewrites), no mnemonics, word wrap, indent, selection or horizontal alignment but the
    // left.
    const QString& shown = text();
    if (shown.isEmpty() || textFormat() != Qt::PlainText || wordWrap() || indent() > 0 ||
        buddy() != nullptr || (alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft ||
        (textInteractionFlags() &
         (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)) ||
        shown.contains(QLatin1Char('\n')) || shown.contains(QLatin1Char('\r')) ||
        shown.contains(QLatin1Char('\t')) || shown.contains(QChar(0x9c)))
        return nullptr;
    if (layout_ && layout_->text() == shown && layout_->font() == font()) return layout_.get();
    // As QPainter lays out a label's text: left to right, trailing blanks included, on one
    // line of (nearly) unlimited width.
    layout_ = std::make_unique<QTextLayout>(shown, font());
    layout_->setCacheEnabled(true);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout_->setTextOption(option);
    layout_->setFlags(Qt::TextForceLeftToRight | Qt::TextIncludeTrailingSpaces);
    layout_->beginLayout();
    QTextLine line = layout_->createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout_->endLayout();
    layout_width_ = line.naturalTextWidth();
    // QTextLine::height() is rounded up; the text is placed by the exact height.
    layout_height_ = line.ascent() + line.descent();
    return layout_.get();
}

void StaticLabel::paintEvent(QPaintEvent* event) {
    const QTextLayout* layout = one_line_layout();
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Qt::Alignment align = alignment();
    qreal yoff = 0;
    if (align & Qt::AlignBottom)
        yoff = r.height() - layout_height_;
    else if (align & Qt::AlignVCenter)
        yoff = (r.height() - layout_height_) / 2;
    // A text that does not fit is cut at the edge by QLabel's own painting.
    if (layout == nullptr ||
        !QRectF(r).contains(QRectF(r.x(), r.y() + yoff, layout_width_, layout_height_))) {
        QLabel::paintEvent(event);
        return;
    }
    // What QLabel::paintEvent and QPainter::drawText do for one left-aligned line that fits,
    // with the line laid out already.
    QPainter painter(this);
    drawFrame(&painter);
    QStyleOption option;
    option.initFrom(this);
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
    layout->lineAt(0).draw(&painter, QPointF(r.x(), r.y() + yoff));
}

void StaticLabel::set_static_text(const QString& text, const QFont& font) {
    // The text it shows, asked for in the font it was asked in before: it shows as it does,
    // and the font need not be chosen for the text again.
    if (text == this->text() && asked_font_ && font == *asked_font_) return;
    asked_font_ = font;
    const QFont text_font = font_for_text(font, text);
    if (text == this->text() && text_font == this->font()) return;
    setFont(text_font);
    setText(text);
    size_ = QSize();
    updateGeometry();
}

WrappedLabel::WrappedLabel(QWidget* parent, const QString& text, std::string_view foreground,
                           std::string_view background, const QFont& font, QMargins padding,
                           int wrap_px)
    : QLabel(parent), padding_(padding), wrap_px_(wrap_px) {
    setTextFormat(Qt::PlainText);
    QPalette palette = this->palette();
    const QColor fill = qcolor(background);
    palette.setColor(QPalette::Window, fill);
    palette.setColor(QPalette::WindowText, qcolor(foreground));
    setPalette(palette);
    setAutoFillBackground(!ancestor_fills(this, fill));
    setContentsMargins(padding);
    setWordWrap(true);
    set_wrapped_text(text, font);
}

void WrappedLabel::set_wrapped_text(const QString& text, const QFont& font) {
    if (size_.isValid() && text == this->text() && font == asked_font_) return;
    asked_font_ = font;
    const QFont text_font = font_for_text(font, text);
    if (size_.isValid() && text == this->text() && text_font == this->font()) return;
    setText(text);
    setFont(text_font);
    // Laid out once here; the label's own word wrap breaks the lines the same way. One spare
    // pixel keeps rounding from breaking a line early.
    const QRect lines = QFontMetrics(text_font).boundingRect(
        QRect(0, 0, wrap_px_, 1 << 20), Qt::AlignLeft | Qt::TextWordWrap, text);
    size_ = QSize(std::min(lines.width() + 1, wrap_px_) + padding_.left() + padding_.right(),
                  lines.height() + padding_.top() + padding_.bottom());
    setFixedSize(size_);
}

void refill_label(QLabel* label, const QString& text, std::string_view foreground,
                  const QFont& font) {
    if (auto* wrapped = qobject_cast<WrappedLabel*>(label)) {
        wrapped->set_wrapped_text(text, font);
    } else if (auto* fixed = qobject_cast<StaticLabel*>(label)) {
        fixed->set_static_text(text, font);
    } else if (text != label->text()) {
        label->setFont(font_for_text(font, text));
        label->setText(text);
    }
    set_foreground(label, foreground);
}

RingFrame::RingFrame(QWidget* parent, std::string_view background, std::string_view ring)
    : QFrame(parent), ring_(qcolor(ring)) {
    set_background(this, background);
    setContentsMargins(1, 1, 1, 1);
}

void RingFrame::set_ring_colour(std::string_view ring) {
    ring_ = qcolor(ring);
    update();
}

QString RingFrame::ring_colour() const { return ring_.name(); }

void RingFrame::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    draw_ring(painter, rect(), ring_);
}

void draw_ring(QPainter& painter, const QRect& rect, const QColor& colour) {
    if (rect.isEmpty()) return;
    const int sides = std::max(0, rect.height() - 2);
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.top() + 1, 1, sides), colour);
    painter.fillRect(QRect(rect.right(), rect.top() + 1, 1, sides), colour);
}

QWidget* make_box(QWidget* parent, std::string_view background) {
    auto* box = new QWidget(parent);
    if (!background.empty()) set_background(box, background);
    tight_layout<QVBoxLayout>(box);
    return box;
}
