#pragma once

// Small helpers the window's widgets are made of: palette colours, plainly coloured labels
// (in fonts from ui_fonts.h) and frames with a one-pixel ring.

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <optional>
#include <string_view>

#include "window/ui_fonts.h"

class QPainter;

QString qs(std::string_view utf8);
QColor qcolor(std::string_view hex);

// Gives `widget` a solid background colour.
void set_background(QWidget* widget, std::string_view colour);
// Text colour of a label (or any widget drawing with its palette's window text).
void set_foreground(QWidget* widget, std::string_view colour);
QString background_of(const QWidget* widget);  // "#rrggbb"
QString foreground_of(const QWidget* widget);  // "#rrggbb"

// A plain-text label in the given colours and font.
QLabel* make_label(QWidget* parent, const QString& text, std::string_view foreground,
                   std::string_view background, const QFont& font);

// A plain-text label whose font and margins are never changed once it is laid out, and whose
// text changes only through set_static_text: its size is worked out once per text (QLabel lays
// its text out three times for its size hints).
class StaticLabel : public QLabel {
    Q_OBJECT

  public:
    // How tall a line is: as QLabel makes it, or (the results panel's lines) one pixel taller
    // where the font's line height has a fraction, rounded up.
    enum class Height { as_qlabel, rounded_up };

    explicit StaticLabel(QWidget* parent, Height height = Height::as_qlabel)
        : QLabel(parent), height_(height) {}

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Shows `text` in `font` (as font_for_text gives it for that text).
    void set_static_text(const QString& text, const QFont& font);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // A one-line text laid out once, as QPainter lays out a label's text, for both its size
    // and its painting: shaping a text that holds colour pictographs decodes their images
    // each time. Empty for any other text.
    const QTextLayout* one_line_layout() const;

    Height height_;
    mutable QSize size_;
    mutable std::unique_ptr<QTextLayout> layout_;
    mutable qreal layout_width_ = 0;
    mutable qreal layout_height_ = 0;
    // The font set_static_text was last given (before font_for_text chose from it).
    std::optional<QFont> asked_font_;
};

// make_label with a StaticLabel.
QLabel* make_static_label(QWidget* parent, const QString& text, std::string_view foreground,
                          std::string_view background, const QFont& font,
                          StaticLabel::Height height = StaticLabel::Height::as_qlabel);

// A plain-text label whose lines wrap at `wrap_px` pixels of text width, no wider than its
// longest line needs, with `padding` around the text. Its size is worked out once per text,
// when the text is given: laying out text whose emoji come from a bitmap colour font is costly.
class WrappedLabel : public QLabel {
    Q_OBJECT

  public:
    WrappedLabel(QWidget* parent, const QString& text, std::string_view foreground,
                 std::string_view background, const QFont& font, QMargins padding, int wrap_px);

    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return size_; }
    bool hasHeightForWidth() const override { return false; }
    int heightForWidth(int) const override { return size_.height(); }
    // Shows `text` in `font` (as font_for_text gives it for that text), sized anew.
    void set_wrapped_text(const QString& text, const QFont& font);

  private:
    QMargins padding_;
    int wrap_px_;
    QSize size_;
    QFont asked_font_;  // as for StaticLabel
};

// Gives a label made by make_static_label or as a WrappedLabel a new text in `font` (as
// font_for_text gives it for that text) and text colour, changing only what differs.
void refill_label(QLabel* label, const QString& text, std::string_view foreground,
                  const QFont& font);

// Draws a one-pixel ring in `colour` just inside the edge of `rect`, as four filled strips:
// the same pixels as an outline drawn with a one-pixel pen, without stroking a path.
void draw_ring(QPainter& painter, const QRect& rect, const QColor& colour);

// A frame with a solid background and a one-pixel ring drawn inside its edge. Its contents
// margins start at 1 so that children stay inside the ring.
class RingFrame : public QFrame {
    Q_OBJECT

  public:
    RingFrame(QWidget* parent, std::string_view background, std::string_view ring);
    void set_ring_colour(std::string_view ring);
    QString ring_colour() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor ring_;
};

// A new layout of type `Layout` (box or grid) on `owner`, or unattached when there is none,
// with no margins and no spacing: the window places every gap itself.
template <class Layout>
Layout* tight_layout(QWidget* owner = nullptr) {
    auto* layout = new Layout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// A widget with a tight vertical box layout, optionally coloured.
QWidget* make_box(QWidget* parent, std::string_view background = {});
