// Shows one evaluation: headline texts and colours, risk bar, verdict, and the four
// containers (warnings, risk breakdown, factors and recommendations, details), which are
// emptied and built anew on every call.

#include <QHBoxLayout>
#include <QVBoxLayout>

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

// Destroys every child widget of `container` and empties its layout, so that repeated calls
// never accumulate anything.
void destroy_children(QWidget* container) {
    const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) delete child;
    while (QLayoutItem* item = container->layout()->takeAt(0)) delete item;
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

}  // namespace

void KivoAnalyzer::_update_results(const engine::OfferResult& r) {
    const WindowTexts& t = texts_.window;
    const BreakdownTexts& labels = texts_.engine.breakdown;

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

    // Once the window is on screen, the containers are hidden while they are rebuilt: a widget
    // added to a visible container is shown on its own later, and each such show lays out the
    // whole window again. Before the window is first shown (the first evaluation, during
    // construction) the panel is simply built with its content, which appears with the window
    // in its one layout.
    QWidget* const containers[] = {warn_frame, risk_detail_frame, factors_frame, details_frame};
    const bool on_screen = root->isVisible();
    if (on_screen)
        for (QWidget* container : containers) container->hide();

    // Warnings: a box only when there are any, red for a banned source.
    destroy_children(warn_frame);
    if (!r.warnings.empty()) {
        const bool banned = r.restriction == engine::kBanned;
        const std::string_view bg_warn = banned ? C.red : std::string_view("#7c3404");
        auto* wcard = new RingFrame(warn_frame, bg_warn, banned ? C.red : C.orange);
        auto* lines = tight_layout<QVBoxLayout>(wcard);
        for (const std::string& warning : r.warnings) {
            auto* label =
                new WrappedLabel(wcard, line_text(warning), banned ? "#ffffff" : "#fed7aa", bg_warn,
                                 ui_font("Segoe UI", 8), QMargins(10, 2, 10, 2), 380);
            lines->addWidget(label, 0, Qt::AlignLeft);
        }
        column_in(warn_frame)->addWidget(wcard);
    }

    // Risk breakdown, each row coloured by its label.
    destroy_children(risk_detail_frame);
    QWidget* rdf = add_block(risk_detail_frame, C.card, QMargins(10, 6, 10, 6));
    column_in(rdf)->addWidget(
        make_static_label(rdf, QString::fromUtf8(t.breakdown_caption), C.text_dim, C.card,
                          ui_font("Segoe UI", 8, FontStyle::bold)),
        0, Qt::AlignLeft);
    column_in(rdf)->addSpacing(3);
    const QFont label_font = ui_font("Segoe UI", 8);
    const int label_width = QFontMetrics(label_font).horizontalAdvance(QLatin1Char('0')) * 14;
    const QFont value_font = ui_font("Courier New", 8, FontStyle::bold);
    for (const engine::BreakdownEntry& entry : r.risk_breakdown) {
        auto* row = new QWidget(rdf);
        set_background(row, C.card);
        auto* cells = tight_layout<QHBoxLayout>(row);
        auto* name =
            make_static_label(row, QStringLiteral("  ") + line_text(entry.label) + QLatin1Char(':'),
                              C.text_mute, C.card, label_font);
        name->setFixedWidth(label_width);
        cells->addWidget(name);
        const std::string_view colour = entry.label == labels.vertical     ? C.accent
                                        : entry.label == labels.source     ? C.accent2
                                        : entry.label == labels.moderation ? C.orange
                                        : entry.label == labels.financial  ? C.yellow
                                                                           : C.text;
        cells->addWidget(
            make_static_label(row, line_text(entry.value), colour, C.card, value_font));
        cells->addStretch(1);
        column_in(rdf)->addWidget(row);
    }

    // Factors, then recommendations under their own caption.
    destroy_children(factors_frame);
    QWidget* fp = add_block(factors_frame, C.card2, QMargins(12, 10, 12, 10));
    const QFont caption_font = ui_font("Segoe UI", 9, FontStyle::bold);
    const QFont line_font = ui_font("Segoe UI", 9);
    column_in(fp)->addWidget(make_static_label(fp, QString::fromUtf8(t.factors_caption), C.accent2,
                                               C.card2, caption_font),
                             0, Qt::AlignLeft);
    const QString bullet = QStringLiteral("\u2022 ");
    for (const std::string& factor : r.factors) {
        column_in(fp)->addWidget(
            make_static_label(fp, bullet + line_text(factor), C.text_dim, C.card2, line_font), 0,
            Qt::AlignLeft);
    }
    if (!r.recommendations.empty()) {
        column_in(fp)->addWidget(make_static_label(fp, QString::fromUtf8(t.recommendations_caption),
                                                   C.accent2, C.card2, caption_font),
                                 0, Qt::AlignLeft);
        for (const std::string& recommendation : r.recommendations) {
            auto* label = new WrappedLabel(fp, bullet + line_text(recommendation), C.text_dim,
                                           C.card2, line_font, QMargins(), 380);
            column_in(fp)->addWidget(label, 0, Qt::AlignLeft);
        }
    }

    // Details: eight rows in alternating backgrounds.
    destroy_children(details_frame);
    const std::pair<const char*, QString> details[] = {
        {t.details_payback, r_payback->get()},
        {t.details_model, line_text(r.model)},
        {t.details_vertical, line_text(r.vertical)},
        {t.details_source, line_text(r.source)},
        {t.details_cost, _fmt_money(r.cost_day)},
        {t.details_revenue, _fmt_money(r.revenue_day)},
        {t.details_leads, fixed_text(r.leads_day, 1)},
        {t.details_approved, fixed_text(r.approved_day, 1)},
    };
    const QFont detail_label_font = ui_font("Segoe UI", 9);
    const QFont detail_value_font = ui_font("Segoe UI", 9, FontStyle::bold);
    int i = 0;
    for (const auto& [label, value] : details) {
        const std::string_view row_bg = i++ % 2 == 0 ? C.card : C.panel;
        auto* row = new QWidget(details_frame);
        set_background(row, row_bg);
        auto* cells = tight_layout<QHBoxLayout>(row);
        auto* name =
            make_static_label(row, QString::fromUtf8(label), C.text_dim, row_bg, detail_label_font);
        name->setContentsMargins(8, 4, 8, 4);
        cells->addWidget(name);
        cells->addStretch(1);
        auto* shown = make_static_label(row, value, C.text, row_bg, detail_value_font);
        shown->setContentsMargins(8, 0, 8, 0);
        cells->addWidget(shown);
        column_in(details_frame)->addWidget(row);
    }

    if (on_screen)
        for (QWidget* container : containers) container->show();
}
