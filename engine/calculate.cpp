/*
 * Evaluates one offer in a fixed order. It looks up the vertical and source rows and works out the
 * daily money figures. Then come the restriction status and the risk parts, from which the score
 * is taken. The verdict and every message text read one shared MessageInputs, so they all see the
 * same figures. The ROI must exist before the financial risk, and the score before the verdict.
 */
#include "engine/engine.h"
#include "engine/messages.h"
#include "engine/risk.h"

namespace engine {
namespace {

struct MoneyFigures {
    double cost_day;
    double leads_day;
    double approved_day;
    double revenue_day;
    double profit_day;
    double profit_month;
    double roi;
    double payback_days;
};

// Every expression is evaluated left to right as written; the clicks enter as a double.
MoneyFigures money_figures(const OfferParams& p, double src_mult, const PaymentModelTexts& models) {
    const double clicks = static_cast<double>(p.daily_clicks);
    // Percentages become rates, so conv_pct 2 gives 0.02; the messages still get the percent
    // values through MessageInputs.
    const double conv_rate = p.conv_pct / 100;
    const double appr_rate = p.approve / 100;
    // A surcharge of 20 percent gives a multiplier of 1.2 on the cost.
    const double extra_mult = 1 + p.extra_costs / 100;

    MoneyFigures m{};
    // The source's multiplier changes the leads, never the cost.
    if (p.model == models.per_click) {
        // The model is compared with the language's texts, so a model text from another language
        // falls into the per-conversion branch below.
        m.cost_day = clicks * p.cpc * extra_mult;
    } else if (p.model == models.per_impressions) {
        // Priced per 1000: 50000 impressions at cpc 40 cost 50000 / 1000 * 40 = 2000 before the
        // surcharge.
        m.cost_day = clicks / 1000 * p.cpc * extra_mult;
    } else {
        // Per lead, per action and any other text: paid per conversion.
        m.cost_day = clicks * p.cpc * conv_rate * extra_mult;
    }
    // For example, 1000 clicks at 2 percent with a source multiplier of 1.15 give 23 leads; at 50
    // percent approval that is 11.5 approved.
    m.leads_day = clicks * conv_rate * src_mult;
    m.approved_day = m.leads_day * appr_rate;
    m.revenue_day = m.approved_day * p.payout;
    m.profit_day = m.revenue_day - m.cost_day;
    m.profit_month = m.profit_day * 30;
    // Profit over cost in percent: with cost 100 and revenue 115 the ROI is 15. A cost that is
    // zero, negative or not a number gives 0 instead of a division.
    m.roi = m.cost_day > 0 ? (m.revenue_day - m.cost_day) / m.cost_day * 100 : 0.0;
    // Days of profit needed to earn back one day's cost: 100 / 15 is about 6.67.
    m.payback_days = m.profit_day > 0 ? m.cost_day / m.profit_day : kNoPayback;
    return m;
}

}  // namespace

OfferResult calculate(const OfferParams& params, const EngineTexts& texts) {
    // A key that is not in a table gets that table's missing row, so any text is accepted.
    const VerticalInfo vert_data = VERTICALS(texts).lookup(params.vertical);
    const SourceInfo src_data = SOURCES(texts).lookup(params.source);
    const MoneyFigures m = money_figures(params, src_data.src_mult, texts.models);

    const std::string_view restriction =
        get_restriction_status(params.source, params.vertical, texts);
    const RiskParts risk{
        .base_vert_risk = vert_data.base_vert_risk,
        .base_src_risk = src_data.src_risk,
        .moderation_risk = moderation_risk_of(restriction),
        .financial_risk = financial_risk_of(m.roi),
        .category_risk = category_risk_of(vert_data.mod_cat),
    };
    // Computed before MessageInputs is filled, because the verdict, factors and recommendations
    // all branch on it.
    const int risk_score = risk_score_of(risk);

    const MessageInputs in{
        .source = params.source,
        .vertical = params.vertical,
        .restriction = restriction,
        .mod_cat = vert_data.mod_cat,
        .roi = m.roi,
        .payback_days = m.payback_days,
        .conv_pct = params.conv_pct,
        .approve = params.approve,
        .risk_score = risk_score,
        .risk = risk,
    };
    const Verdict verdict = verdict_for(in, texts);

    return OfferResult{
        .roi = m.roi,
        .profit_day = m.profit_day,
        .profit_month = m.profit_month,
        .cost_day = m.cost_day,
        .revenue_day = m.revenue_day,
        .leads_day = m.leads_day,
        .approved_day = m.approved_day,
        .payback_days = m.payback_days,
        .risk_score = risk_score,
        .risk_breakdown = breakdown_for(in, texts),
        .restriction = std::string(restriction),
        .warnings = warnings_for(in, texts),
        .rec_text = std::string(verdict.text),
        .rec_color = std::string(verdict.colour),
        .rec_icon = std::string(verdict.icon),
        .factors = factors_for(in, texts),
        .recommendations = recommendations_for(in, texts),
        .model = params.model,
        .vertical = params.vertical,
        .source = params.source,
        .mod_category = std::string(vert_data.mod_cat),
    };
}

}  // namespace engine
