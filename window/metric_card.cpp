#include "window/metric_card.h"

#include <QPainter>
#include <QVBoxLayout>

#include "window/observable_var.h"

using engine::C;

namespace {

// The card's figure: drawn in its own font where that fits the card's width, and otherwise in
// the largest smaller size that does, so that a long figure (a huge loss, in millions) shows
// all its characters instead of losing its end. Its height is always that of its own font, so
// the card keeps its size.
class FittingValueLabel : public QLabel {
  public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        QFont fitted = font();
        const int needed = QFontMetrics(fitted).horizontalAdvance(text());
        if (needed > area.width() && needed > 0) {
            qreal points = fitted.pointSizeF() * area.width() / needed;
            fitted.setPointSizeF(points);
            while (points > 1 && QFontMetrics(fitted).horizontalAdvance(text()) > area.width()) {
                points -= 0.5;
                fitted.setPointSizeF(points);
            }
        }
        painter.setFont(fitted);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

}  // namespace

MetricCard::MetricCard(QWidget* parent, const QString& title, ObservableVar* value_var,
                       std::string_view color, bool big)
    : RingFrame(parent, C.card, C.border) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(0);

    const int sz = big ? 22 : 18;
    value_label = new FittingValueLabel(this);
    value_label->setTextFormat(Qt::PlainText);
    value_label->setText(value_var->get());
    value_label->setFont(ui_font("Segoe UI", sz, FontStyle::bold));
    set_background(value_label, C.card);
    set_foreground(value_label, color);
    bind_label(value_label, value_var);
    // As wide as its text where the card has the room, never wider than the card.
    value_label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    layout->addWidget(value_label, 0, Qt::AlignHCenter);

    layout->addWidget(make_static_label(this, title, C.text_dim, C.card, ui_font("Segoe UI", 8)), 0,
                      Qt::AlignHCenter);
}
