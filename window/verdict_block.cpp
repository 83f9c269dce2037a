/*
 * Paints a centred, word-wrapped text on a solid background and tells layouts how tall that text
 * needs to be at a given width. set_text clears the cached width, so the next text_height measures
 * again. heightForWidth and both size hints all get their height from text_height. paintEvent
 * draws with the same width cap and flags that text_height measured with.
 */
#include "window/verdict_block.h"

#include <QPainter>

#include "engine/palette.h"
#include "window/widget_kit.h"

namespace {
constexpr int kWrap = 400;
constexpr int kPadY = 12;
// Measuring and painting share these flags, so lines break the same way in both.
constexpr int kFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
}  // namespace

VerdictBlock::VerdictBlock(QWidget* parent) : QWidget(parent) {
    setFont(ui_font("Segoe UI", 11, FontStyle::bold));
    set_background(this, engine::C.green);
    set_foreground(this, "#ffffff");
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void VerdictBlock::set_text(const QString& text) {
    if (text == text_) return;
    text_ = text;
    cached_width_ = -1;
    updateGeometry();
    update();
}

void VerdictBlock::set_colour(std::string_view background) { set_background(this, background); }

QRect VerdictBlock::text_rect(int width, int height) const {
    const int text_width = std::min(width, kWrap);
    // For example, at width 600 the text is 400 wide and starts at x 100; below 24 pixels tall the
    // height clamps to 0.
    return QRect((width - text_width) / 2, kPadY, text_width, std::max(0, height - 2 * kPadY));
}

int VerdictBlock::text_height(int width) const {
    const int text_width = std::min(width, kWrap);
    if (text_width != cached_width_) {
        cached_width_ = text_width;
        // An empty text still takes one line's height, and the 1 << 20 tall box leaves the height
        // unbounded.
        cached_height_ = text_.isEmpty()
                             ? fontMetrics().height()
                             : fontMetrics()
                                   .boundingRect(QRect(0, 0, text_width, 1 << 20), kFlags, text_)
                                   .height();
    }
    return cached_height_;
}

int VerdictBlock::heightForWidth(int width) const { return text_height(width) + 2 * kPadY; }

QSize VerdictBlock::sizeHint() const { return QSize(kWrap, heightForWidth(kWrap)); }

// Width 0 lets the block narrow freely, while its height stays what 400 pixels need.
QSize VerdictBlock::minimumSizeHint() const { return QSize(0, heightForWidth(kWrap)); }

void VerdictBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(text_rect(width(), height()), kFlags, text_);
}
