#include "window/widget_kit.h"

#include <QFontInfo>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>

QString qs(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QColor qcolor(std::string_view hex) { return QColor::fromString(QAnyStringView(hex)); }

namespace {

// The family the system really uses for the family of `font` (which names only that one),
// looked up once per family. It is looked up at the size and weight first asked for, so that
// the font engine loaded for the answer is one the window uses anyway.
QString resolved_family(const QFont& font) {
    static QHash<QString, QString> cache;
    const QString family = font.family();
    auto it = cache.find(family);
    if (it == cache.end()) it = cache.insert(family, QFontInfo(font).family());
    return *it;
}

}  // namespace

QFont ui_font(const char* family, int points, FontStyle style) {
    // Fonts are made once: the results panel asks for the same few on every recalculation.
    static QHash<QString, QFont> made;
    const QString key =
        QStringLiteral("%1|%2|%3").arg(QLatin1String(family)).arg(points).arg(int(style));
    if (auto it = made.constFind(key); it != made.constEnd()) return *it;
    const QString wanted = QString::fromLatin1(family);
    QFont font(wanted, points);
    if (style == FontStyle::bold) font.setBold(true);
    if (style == FontStyle::underline) font.setUnderline(true);
    // Without the emoji font named here, fontconfig may prefer a monochrome symbol font for
    // pictographs and flags; naming the substitute first keeps letters and digits in it.
    QStringList families{wanted};
    const QString real = resolved_family(font);
    if (!real.isEmpty() && real != wanted) families << real;
    families << QStringLiteral("Noto Color Emoji");
    font.setFamilies(families);
    made.insert(key, font);
    return font;
}

void set_background(QWidget* widget, std::string_view colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, qcolor(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void set_foreground(QWidget* widget, std::string_view colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, qcolor(colour));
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
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, qcolor(background));
    palette.setColor(QPalette::WindowText, qcolor(foreground));
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    return label;
}

}  // namespace

QLabel* make_label(QWidget* parent, const QString& text, std::string_view foreground,
                   std::string_view background, const QFont& font) {
    return set_up_label(new QLabel(parent), text, foreground, background, font);
}

QLabel* make_static_label(QWidget* parent, const QString& text, std::string_view foreground,
                          std::string_view background, const QFont& font) {
    return set_up_label(new StaticLabel(parent), text, foreground, background, font);
}

QSize StaticLabel::sizeHint() const {
    if (!size_.isValid()) {
        // What QLabel gives a plain text without word wrap, frame or indent.
        const QRect text_rect =
            fontMetrics().boundingRect(QRect(0, 0, 1 << 20, 1 << 20), int(alignment()), text());
        const QMargins margins = contentsMargins();
        size_ = QSize(text_rect.width() + margins.left() + margins.right(),
                      text_rect.height() + margins.top() + margins.bottom());
    }
    return size_;
}

WrappedLabel::WrappedLabel(QWidget* parent, const QString& text, std::string_view foreground,
                           std::string_view background, const QFont& font, QMargins padding,
                           int wrap_px)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, qcolor(background));
    palette.setColor(QPalette::WindowText, qcolor(foreground));
    setPalette(palette);
    setAutoFillBackground(true);
    setContentsMargins(padding);
    setWordWrap(true);
    // Laid out once here; the label's own word wrap breaks the lines the same way. One spare
    // pixel keeps rounding from breaking a line early.
    const QRect lines = QFontMetrics(font).boundingRect(QRect(0, 0, wrap_px, 1 << 20),
                                                        Qt::AlignLeft | Qt::TextWordWrap, text);
    size_ = QSize(std::min(lines.width() + 1, wrap_px) + padding.left() + padding.right(),
                  lines.height() + padding.top() + padding.bottom());
    setFixedSize(size_);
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
    painter.setPen(ring_);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

QWidget* make_box(QWidget* parent, std::string_view background) {
    auto* box = new QWidget(parent);
    if (!background.empty()) set_background(box, background);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return box;
}
