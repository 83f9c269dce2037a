// Shows one evaluation: headline texts and colours, risk bar, verdict, and the four
// containers (warnings, risk breakdown, factors and recommendations, details). A container
// whose lines keep their number and kind from one evaluation to the next (the details table
// always, the others nearly always) is filled in place: its labels take the new texts and
// colours. Otherwise it is emptied and built anew.

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <vector>

#include "engine/engine.h"
#include "texts/text_set.h"
#include "texts/window_texts.h"
#include "window/kivo_analyzer.h"
#include "window/metric_card.h"
#include "window/number_format.h"
#include "window/observable_var.h"
#include "window/risk_bar.h"
#include "window/verdict_block.h"
#include "window/widget_kit.h"

using engine::C;

namespace {

// One label of a container: its text, text colour and font, in the order the labels are made.
struct Line {
    QString text;
    std::string_view colour;
    QFont font;
};

// Name of the container's property that records the shape of what it shows.
constexpr const char* kShape = "qor_results_shape";

// Gives the labels of `container` the texts and colours of `lines` when it shows the same
// `shape` as before (so the same labels, made in the order of `lines`); false when it does not.
bool refill(QWidget* container, const QString& shape, const std::vector<Line>& lines) {
    if (container->property(kShape).toString() != shape) return false;
    const QList<QLabel*> labels = container->findChildren<QLabel*>();
    if (labels.size() != static_cast<qsizetype>(lines.size())) return false;
    for (std::size_t i = 0; i < lines.size(); ++i)
        refill_label(labels[static_cast<qsizetype>(i)], lines[i].text, lines[i].colour,
                     lines[i].font);
    return true;
}

// Destroys every child widget of `container` and empties its layout, so that repeated calls
// never accumulate anything; `shape` is what it is about to show. Once the window is on screen
// the container is hidden until it has been built again: a widget added to a visible container
// is shown on its own later, and each such show lays out the whole window again. Before the
// window is first shown (the first evaluation, during construction) the panel is simply built
// with its content, which appears with the window in its one layout.
void destroy_children(QWidget* container, const QString& shape) {
    if (container->window()->isVisible()) container->hide();
    const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) delete child;
    while (QLayoutItem* item = container->layout()->takeAt(0)) delete item;
    container->setProperty(kShape, shape);
}

QVBoxLayout* column_in(QWidget* container) {
    return static_cast<QVBoxLayout*>(container->layout());
}

// A frame in `container` with a vertical layout, `margins` around it.
QWidget* add_block(QWidget* container, std::string_view background, QMargins margins) {
    auto* block = make_box(container, background);
    auto* holder = new QVBoxLayout;
    holder->setContentsMargins(margins);
    holder->addWidget(block);
    column_in(container)->addLayout(holder);
    return block;
}

QString line_text(const std::string& line) { return QString::fromStdString(line); }

QLabel* static_label(QWidget* parent, const Line& line, std::string_view background) {
    return make_static_label(parent, line.text, line.colour, background, line.font,
                             StaticLabel::Height::rounded_up);
}

// Warnings: a box only when there are any, red for a banned source.
void show_warnings(QWidget* warn_frame, const engine::OfferResult& r) {
    const bool banned = r.restriction == engine::kBanned;
    std::vector<Line> lines;
    for (const std::string& warning : r.warnings)
        lines.push_back(
            {line_text(warning), banned ? "#ffffff" : "#fed7aa", ui_font("Segoe UI", 8)});
    const QString shape =
        QString::number(lines.size()) + (banned ? QStringLiteral("|banned") : QString());
    if (refill(warn_frame, shape, lines)) return;
    destroy_children(warn_frame, shape);
    if (lines.empty()) return;
    const std::string_view bg_warn = banned ? C.red : std::string_view("#7c3404");
    auto* wcard = new RingFrame(warn_frame, bg_warn, banned ? C.red : C.orange);
    auto* column = tight_layout<QVBoxLayout>(wcard);
    for (const Line& line : lines) {
        column->addWidget(new WrappedLabel(wcard, line.text, line.colour, bg_warn, line.font,
                                           QMargins(10, 2, 10, 2), 380),
                          0, Qt::AlignLeft);
    }
    column_in(warn_frame)->addWidget(wcard);
}

// Risk breakdown: caption, then one row per entry, coloured by its label.
void show_breakdown(QWidget* risk_detail_frame, const engine::OfferResult& r, const WindowTexts& t,
                    const BreakdownTexts& labels) {
    std::vector<Line> lines{{QString::fromUtf8(t.breakdown_caption), C.text_dim,
                             ui_font("Segoe UI", 8, FontStyle::bold)}};
    const QFont label_font = ui_font("Segoe UI", 8);
    const QFont value_font = ui_font("Courier New", 8, FontStyle::bold);
    for (const engine::BreakdownEntry& entry : r.risk_breakdown) {
        const std::string_view colour = entry.label == labels.vertical     ? C.accent
                                        : entry.label == labels.source     ? C.accent2
                                        : entry.label == labels.moderation ? C.orange
                                        : entry.label == labels.financial  ? C.yellow
                                                                           : C.text;
        lines.push_back({QStringLiteral("  ") + line_text(entry.label) + QLatin1Char(':'),
                         C.text_mute, label_font});
        lines.push_back({line_text(entry.value), colour, value_font});
    }
    const QString shape = QString::number(r.risk_breakdown.size());
    if (refill(risk_detail_frame, shape, lines)) return;
    destroy_children(risk_detail_frame, shape);
    QWidget* rdf = add_block(risk_detail_frame, C.card, QMargins(10, 6, 10, 6));
    column_in(rdf)->addWidget(static_label(rdf, lines[0], C.card), 0, Qt::AlignLeft);
    column_in(rdf)->addSpacing(3);
    const int label_width = QFontMetrics(label_font).horizontalAdvance(QLatin1Char('0')) * 14;
    for (std::size_t i = 1; i + 1 < lines.size(); i += 2) {
        auto* row = new QWidget(rdf);
        set_background(row, C.card);
        auto* cells = tight_layout<QHBoxLayout>(row);
        QLabel* name = static_label(row, lines[i], C.card);
        name->setFixedWidth(label_width);
        cells->addWidget(name);
        cells->addWidget(static_label(row, lines[i + 1], C.card));
        cells->addStretch(1);
        column_in(rdf)->addWidget(row);
    }
}

// Factors, then recommendations under their own caption.
void show_factors(QWidget* factors_frame, const engine::OfferResult& r, const WindowTexts& t) {
    const QFont caption_font = ui_font("Segoe UI", 9, FontStyle::bold);
    const QFont line_font = ui_font("Segoe UI", 9);
    const QString bullet = QStringLiteral("\u2022 ");
    std::vector<Line> lines{{QString::fromUtf8(t.factors_caption), C.accent2, caption_font}};
    for (const std::string& factor : r.factors)
        lines.push_back({bullet + line_text(factor), C.text_dim, line_font});
    const std::size_t factor_lines = lines.size();
    if (!r.recommendations.empty()) {
        lines.push_back({QString::fromUtf8(t.recommendations_caption), C.accent2, caption_font});
        for (const std::string& recommendation : r.recommendations)
            lines.push_back({bullet + line_text(recommendation), C.text_dim, line_font});
    }
    const QString shape =
        QStringLiteral("%1|%2").arg(r.factors.size()).arg(r.recommendations.size());
    if (refill(factors_frame, shape, lines)) return;
    destroy_children(factors_frame, shape);
    QWidget* fp = add_block(factors_frame, C.card2, QMargins(12, 10, 12, 10));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Recommendations wrap at 380 pixels; a factor line is never wrapped.
        QLabel* label = i > factor_lines ? new WrappedLabel(fp, lines[i].text, lines[i].colour,
                                                            C.card2, lines[i].font, QMargins(), 380)
                                         : static_label(fp, lines[i], C.card2);
        column_in(fp)->addWidget(label, 0, Qt::AlignLeft);
    }
}

// Details: eight rows in alternating backgrounds, label on the left, value on the right.
void show_details(QWidget* details_frame, const std::pair<const char*, QString> (&details)[8]) {
    const QFont label_font = ui_font("Segoe UI", 9);
    const QFont value_font = ui_font("Segoe UI", 9, FontStyle::bold);
    std::vector<Line> lines;
    for (const auto& [label, value] : details) {
        lines.push_back({QString::fromUtf8(label), C.text_dim, label_font});
        lines.push_back({value, C.text, value_font});
    }
    const QString shape = QStringLiteral("8");
    if (refill(details_frame, shape, lines)) return;
    destroy_children(details_frame, shape);
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        const std::string_view row_bg = (i / 2) % 2 == 0 ? C.card : C.panel;
        auto* row = new QWidget(details_frame);
        set_background(row, row_bg);
        auto* cells = tight_layout<QHBoxLayout>(row);
        QLabel* name = static_label(row, lines[i], row_bg);
        name->setContentsMargins(8, 4, 8, 4);
        cells->addWidget(name);
        cells->addStretch(1);
        QLabel* shown = static_label(row, lines[i + 1], row_bg);
        shown->setContentsMargins(8, 0, 8, 0);
        cells->addWidget(shown);
        column_in(details_frame)->addWidget(row);
    }
}

}  // namespace

void KivoAnalyzer::_update_results(const engine::OfferResult& r) {
    const WindowTexts& t = texts_.window;

    const QString sign = r.profit_day >= 0 ? QStringLiteral("+") : QString();
    r_roi->set(fixed_text(r.roi, 1) + QLatin1Char('%'));
    r_profit_d->set(sign + _fmt_money(r.profit_day));
    r_profit_m->set(sign + _fmt_money(r.profit_month));
    const double pb = r.payback_days;
    r_payback->set(pb < engine::kNoPayback ? fixed_text(pb, 1) + QString::fromUtf8(t.payback_unit)
                                           : QStringLiteral("\u221e"));

    const std::string_view roi_color = r.roi > 100 ? C.green : r.roi > 0 ? C.yellow : C.red;
    set_foreground(card_roi->value_label, roi_color);
    const std::string_view pd_color = r.profit_day > 0 ? C.green : C.red;
    set_foreground(card_pd->value_label, pd_color);
    set_foreground(card_pm->value_label, pd_color);

    risk_bar->set_risk(r.risk_score);

    rec_btn->set_text(QStringLiteral("  ") + line_text(r.rec_icon) + QStringLiteral("  ") +
                      line_text(r.rec_text));
    rec_btn->set_colour(r.rec_color);

    show_warnings(warn_frame, r);
    show_breakdown(risk_detail_frame, r, t, texts_.engine.breakdown);
    show_factors(factors_frame, r, t);
    const std::pair<const char*, QString> details[8] = {
        {t.details_payback, r_payback->get()},
        {t.details_model, line_text(r.model)},
        {t.details_vertical, line_text(r.vertical)},
        {t.details_source, line_text(r.source)},
        {t.details_cost, _fmt_money(r.cost_day)},
        {t.details_revenue, _fmt_money(r.revenue_day)},
        {t.details_leads, fixed_text(r.leads_day, 1)},
        {t.details_approved, fixed_text(r.approved_day, 1)},
    };
    show_details(details_frame, details);

    // Containers built anew on screen were hidden meanwhile (see destroy_children).
    if (root->isVisible())
        for (QWidget* container : {warn_frame, risk_detail_frame, factors_frame, details_frame})
            if (container->isHidden()) container->show();
}
