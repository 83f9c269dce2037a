// The results panel: headline cards, risk bar, verdict block and the four containers that
// the results display fills after every evaluation.

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "engine/palette.h"
#include "texts/text_set.h"
#include "texts/window_texts.h"
#include "window/kivo_analyzer.h"
#include "window/metric_card.h"
#include "window/risk_bar.h"
#include "window/scroll_panel.h"
#include "window/verdict_block.h"
#include "window/widget_kit.h"

using engine::C;

// Builds the right-hand scrolling panel of results, top to bottom: headings, the ROI and
// daily-profit cards, the monthly card, the risk bar, the verdict block and four empty containers.
// Each widget that changes is kept in a member, and _update_results fills those members after
// every evaluation. The cards get the observable values r_roi, r_profit_d and r_profit_m that
// _update_results sets. This must run before the first _update_results, because that call uses
// every member assigned here.
void KivoAnalyzer::_build_right(QWidget* parent) {
    const WindowTexts& t = texts_.window;
    // Goes in grid column 1 with an 8-pixel left gap and no right gap, and shares the window's
    // wheel slot with the other panels.
    ScrollPanel* right = place_scroll_panel(parent, wheel_, 1, 8, 0);
    right->setObjectName(QStringLiteral("right"));
    QWidget* inner = right->inner;
    auto* content = new QVBoxLayout(inner);
    content->setContentsMargins(18, 18, 18, 18);
    content->setSpacing(0);

    content->addWidget(make_static_label(inner, QString::fromUtf8(t.results_heading), C.text,
                                         C.panel, ui_font("Segoe UI", 12, FontStyle::bold)),
                       0, Qt::AlignLeft);
    content->addSpacing(2);
    content->addWidget(make_static_label(inner, QString::fromUtf8(t.results_subheading), C.text_dim,
                                         C.panel, ui_font("Segoe UI", 8)),
                       0, Qt::AlignLeft);
    content->addSpacing(12);

    // Two cards of equal width side by side.
    auto* metrics_top = new QWidget(inner);
    auto* pair = new QHBoxLayout(metrics_top);
    pair->setContentsMargins(0, 0, 0, 4);
    pair->setSpacing(8);
    card_roi = new MetricCard(metrics_top, QStringLiteral("ROI"), r_roi, C.accent);
    card_pd =
        new MetricCard(metrics_top, QString::fromUtf8(t.profit_day_title), r_profit_d, C.accent2);
    for (MetricCard* card : {card_roi, card_pd}) {
        // With the horizontal size hint ignored and stretch 1 each, the two cards split the row
        // evenly whatever their texts need.
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        pair->addWidget(card, 1);
    }
    content->addWidget(metrics_top);
    content->addSpacing(8);

    card_pm =
        new MetricCard(inner, QString::fromUtf8(t.profit_month_title), r_profit_m, C.accent, true);
    content->addWidget(card_pm);
    content->addSpacing(10);

    risk_bar = new RiskBar(inner, t);
    content->addWidget(risk_bar);
    content->addSpacing(10);

    content->addWidget(make_static_label(inner, QString::fromUtf8(t.verdict_caption), C.text,
                                         C.panel, ui_font("Segoe UI", 9, FontStyle::bold)),
                       0, Qt::AlignLeft);
    content->addSpacing(4);

    // A plain block, no button: no click handler, the ordinary arrow pointer.
    rec_btn = new VerdictBlock(inner);
    content->addWidget(rec_btn);
    content->addSpacing(10);

    // Its layout is reached through layout() by destroy_children and column_in in the results
    // display, which treat it as a vertical layout.
    warn_frame = make_box(inner);
    content->addWidget(warn_frame);
    content->addSpacing(6);

    risk_detail_frame = new RingFrame(inner, C.card, C.border);
    (new QVBoxLayout(risk_detail_frame))->setContentsMargins(0, 0, 0, 0);
    content->addWidget(risk_detail_frame);
    content->addSpacing(8);

    factors_frame = new RingFrame(inner, C.card2, C.border);
    (new QVBoxLayout(factors_frame))->setContentsMargins(0, 0, 0, 0);
    content->addWidget(factors_frame);
    content->addSpacing(10);

    details_frame = make_box(inner);
    content->addWidget(details_frame);
    content->addSpacing(10);
    // The final stretch takes up any spare height, so short results stay at the top of the panel.
    content->addStretch(1);
}
