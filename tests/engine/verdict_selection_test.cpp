// Thresholds of the verdict, factors and recommendations: ROI and payback limits, risk-score
// lines and list sizes, each case with every line it must pick.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/engine/start_values.h"

namespace {

using engine::calculate;
using engine::OfferParams;
using engine::OfferResult;
using engine_test::start_values;
using engine_test::with;
using Lines = std::vector<std::string>;

// Every case is evaluated with the Russian texts, so literal lines below, such as the source
// factor, are in Russian.
const EngineTexts& ru = ru_engine_texts;

// An offer whose figures are easy to follow: every click converts and is approved, no
// surcharge, a source with multiplier 1.0. Cost is clicks * cpc, revenue clicks * payout.
OfferParams plain(double cpc, double payout, std::int64_t clicks = 100) {
    // Traced: plain(1.0, 3.0) costs 100 and earns 300, so profit 200, ROI 200 and payback 100 /
    // 200 = 0.5 days; a negative cpc makes the cost negative, as in the payback cases below.
    return OfferParams{.model = "CPC - За клики",
                       .cpc = cpc,
                       .conv_pct = 100.0,
                       .approve = 100.0,
                       .payout = payout,
                       .daily_clicks = clicks,
                       .extra_costs = 0.0,
                       .vertical = "E-commerce",
                       .source = "ВКонтакте (VK Ads)"};
}

// Builds a risk factor line the way the texts split it, the part before the score, the score, the
// part after, so the expectation follows the score without copying the wording.
std::string risk_line(const TextAround& line, int score) {
    return std::string(line.before) + std::to_string(score) + std::string(line.after);
}
// The days argument is the text the engine should write, the ceiling of payback_days: 0.5 gives
// "1", -50/150 gives "0", -2.5 gives "-2".
std::string payback_line(const char* days) {
    return std::string("Быстрая окупаемость (≤") + days + " дней)";
}

// One row of the parameterised test: the offer, the exact ROI and payback where the case is about
// them, and every output it must select, with factors and recommendations as whole ordered lists.
struct Case {
    const char* name;
    OfferParams params;
    // Left empty where only the selected lines matter, and the exact comparison is then skipped.
    std::optional<double> roi;           // exact, where the case is about its value
    std::optional<double> payback_days;  // exact
    std::string restriction;
    int risk_score;
    std::string_view rec_text;
    std::string_view rec_color;
    std::string rec_icon;
    Lines factors;
    Lines recommendations;
    // Only the number of warnings is compared here.
    std::size_t warnings;
};

// Failure messages name the case instead of printing the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SelectionTest : public ::testing::TestWithParam<Case> {};

// Double checks are exact, so a case pins roi or payback_days only where it wants that value;
// comparing whole vectors means an extra, missing or reordered factor or recommendation fails.
TEST_P(SelectionTest, PicksTheRightLines) {
    const Case& c = GetParam();
    const OfferResult r = calculate(c.params, ru);
    if (c.roi) {
        EXPECT_EQ(r.roi, *c.roi);
    }
    if (c.payback_days) {
        EXPECT_EQ(r.payback_days, *c.payback_days);
    }
    EXPECT_EQ(r.restriction, c.restriction);
    EXPECT_EQ(r.risk_score, c.risk_score);
    EXPECT_EQ(r.rec_text, c.rec_text);
    EXPECT_EQ(r.rec_color, c.rec_color);
    EXPECT_EQ(r.rec_icon, c.rec_icon);
    EXPECT_EQ(r.factors, c.factors);
    EXPECT_EQ(r.recommendations, c.recommendations);
    EXPECT_EQ(r.warnings.size(), c.warnings);
}

// Shorthands into the Russian text set, so the cases compare with these members rather than copies
// of their wording.
const FactorTexts& f = ru.factors;
const RecommendationTexts& rec = ru.recommendations;
const VerdictTexts& v = ru.verdicts;
using engine::C;

// An offer with ROI near 150 % on any source: payout set from the source's multiplier.
OfferParams roi_150(std::string vertical, std::string source) {
    // Cost 100 and, at multiplier 1.0, revenue 250 give ROI 150; the payout is divided by the
    // source's multiplier to keep that ROI on any source, and lookup falls back to 1.0 for an
    // unknown name.
    OfferParams p = plain(1.0, 2.5, 100);
    const double mult = engine::SOURCES(ru).lookup(source).src_mult;
    p.payout = 2.5 / mult;
    return with(p, std::move(vertical), std::move(source));
}

// Walks the ROI thresholds on E-commerce at score 2. Exactly 200 gives the high factor (not very
// high) and excellent, 100 medium and good, 50 low and caution, 25 weak, 0 or below the loss
// factor and loss. A cost of zero or below also gives ROI 0 and loss, yet a payback is still
// written. The payback line appears only up to 7 days inclusive; 999 stands for no profit and adds
// none.
INSTANTIATE_TEST_SUITE_P(
    Roi, SelectionTest,
    ::testing::Values(
        // ROI exactly 200: no financial risk, best verdict, but not "very high" (strict >).
        Case{"roi_exactly_200",
             plain(1.0, 3.0),
             200.0,
             0.5,
             "ok",
             2,
             v.excellent,
             C.green,
             "✓",
             {std::string(f.roi_high), risk_line(f.risk_low, 2), payback_line("1")},
             {std::string(rec.scale_up)},
             0},
        // ROI 200 on a restricting source: the scale-up line needs "ok".
        Case{"roi_200_restricted",
             with(plain(1.0, 3.0), "Букмекеры", "ВКонтакте (VK Ads)"),
             200.0,
             0.5,
             "restricted",
             6,
             v.high_roi_risky,
             C.yellow,
             "!",
             {std::string(f.roi_high), risk_line(f.risk_high, 6), payback_line("1")},
             {std::string(rec.restricted_first), std::string(rec.restricted_second),
              std::string(rec.test_budget)},
             3},
        Case{"roi_exactly_100",
             plain(1.0, 2.0),
             100.0,
             1.0,
             "ok",
             2,
             v.good,
             C.accent2,
             "↗",
             {std::string(f.roi_medium), risk_line(f.risk_low, 2), payback_line("1")},
             {std::string(rec.test_budget)},
             0},
        Case{"roi_exactly_50",
             plain(1.0, 1.5),
             50.0,
             2.0,
             "ok",
             2,
             v.caution,
             C.yellow,
             "!",
             {std::string(f.roi_low), risk_line(f.risk_low, 2), payback_line("2")},
             {std::string(rec.improve_landing)},
             0},
        // Revenue equal to a positive cost: ROI 0, no profit, no payback.
        Case{"roi_exactly_0",
             plain(1.0, 1.0),
             0.0,
             999.0,
             "ok",
             2,
             v.loss,
             C.red,
             "✗",
             {std::string(f.roi_loss), risk_line(f.risk_low, 2)},
             {std::string(rec.review_payout)},
             0},
        Case{"small_profit",
             plain(1.0, 1.25),
             25.0,
             4.0,
             "ok",
             2,
             v.weak,
             C.orange,
             "~",
             {std::string(f.roi_low), risk_line(f.risk_low, 2), payback_line("4")},
             {std::string(rec.review_payout)},
             0},
        // A loss: the worst financial risk lifts the score to 3.
        Case{"loss",
             plain(1.0, 0.5),
             -50.0,
             999.0,
             "ok",
             3,
             v.loss,
             C.red,
             "✗",
             {std::string(f.roi_loss), risk_line(f.risk_low, 3)},
             {std::string(rec.review_payout)},
             0},
        // Free traffic: ROI counts as 0, yet the payback is immediate.
        Case{"free_traffic",
             plain(0.0, 3.0),
             0.0,
             0.0,
             "ok",
             2,
             v.loss,
             C.red,
             "✗",
             {std::string(f.roi_loss), risk_line(f.risk_low, 2), payback_line("0")},
             {std::string(rec.review_payout)},
             0},
        Case{"zero_clicks",
             plain(5.0, 3.0, 0),
             0.0,
             999.0,
             "ok",
             2,
             v.loss,
             C.red,
             "✗",
             {std::string(f.roi_loss), risk_line(f.risk_low, 2)},
             {std::string(rec.review_payout)},
             0},
        // Cost 700, profit 100: payback exactly 7 still counts as fast.
        Case{"payback_exactly_7",
             plain(7.0, 8.0),
             std::nullopt,
             7.0,
             "ok",
             2,
             v.weak,
             C.orange,
             "~",
             {std::string(f.roi_low), risk_line(f.risk_low, 2), payback_line("7")},
             {std::string(rec.review_payout)},
             0},
        Case{"payback_just_above_7",
             plain(7.0001, 8.0),
             std::nullopt,
             std::nullopt,
             "ok",
             2,
             v.weak,
             C.orange,
             "~",
             {std::string(f.roi_low), risk_line(f.risk_low, 2)},
             {std::string(rec.review_payout)},
             0},
        // A negative cost with a profit: payback in (-1, 0) is written "0", never "-0".
        Case{"payback_between_minus_1_and_0",
             plain(-0.5, 1.0),
             0.0,
             -50.0 / 150.0,
             "ok",
             2,
             v.loss,
             C.red,
             "✗",
             {std::string(f.roi_loss), risk_line(f.risk_low, 2), payback_line("0")},
             {std::string(rec.review_payout)},
             0},
        Case{"payback_minus_2_5",
             plain(-2.5, -1.5),
             0.0,
             -2.5,
             "ok",
             2,
             v.loss,
             C.red,
             "✗",
             {std::string(f.roi_loss), risk_line(f.risk_low, 2), payback_line("-2")},
             {std::string(rec.review_payout)},
             0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Varies vertical and source on the start values, whose ROI stays above 200. The rows show the
// risk bands: 3 low, 4 and 5 moderate, 6 and 7 high, 8 and 9 critical. Score 4 still gives
// excellent, 5 to 7 here give high_roi_risky, and 8 gives caution even without a ban. Base risks
// of 8 and 9 add the vertical line; source risks of 4 and 6 add the source line.
INSTANTIATE_TEST_SUITE_P(
    RiskScore, SelectionTest,
    ::testing::Values(
        // Score 3 takes the low line; a source risk of exactly 4 adds the source line.
        Case{"score_3_tizers",
             with(start_values(), "Образование", "Тизеры (Kadam/Марка)"),
             std::nullopt,
             std::nullopt,
             "ok",
             3,
             v.excellent,
             C.green,
             "✓",
             {std::string(f.roi_very_high), risk_line(f.risk_low, 3), payback_line("1"),
              "Источник трафика низкого качества (риск 4/6)"},
             {std::string(rec.scale_up)},
             0},
        // Score 4 is the last one of the best verdict.
        Case{"score_4",
             with(start_values(), "Страхование", "TikTok Ads"),
             std::nullopt,
             std::nullopt,
             "ok",
             4,
             v.excellent,
             C.green,
             "✓",
             {std::string(f.roi_very_high), risk_line(f.risk_moderate, 4), payback_line("1")},
             {std::string(rec.scale_up)},
             1},
        Case{"score_5_restricted",
             with(start_values(), "Нутра (фарма)", "Facebook Ads"),
             std::nullopt,
             std::nullopt,
             "restricted",
             5,
             v.high_roi_risky,
             C.yellow,
             "!",
             {std::string(f.roi_very_high), risk_line(f.risk_moderate, 5), payback_line("1")},
             {std::string(rec.restricted_first), std::string(rec.restricted_second),
              std::string(rec.test_budget)},
             3},
        Case{"score_7_restricted",
             with(start_values(), "Крипто", "Google Ads"),
             std::nullopt,
             std::nullopt,
             "restricted",
             7,
             v.high_roi_risky,
             C.yellow,
             "!",
             {std::string(f.roi_very_high), risk_line(f.risk_high, 7),
              "Вертикаль высокого риска (базовый риск 9/10)", payback_line("1")},
             {std::string(rec.restricted_first), std::string(rec.restricted_second),
              std::string(rec.test_budget)},
             3},
        // Score 8 without a ban: ROI over 200 is no longer enough for the yellow verdicts.
        Case{"score_8_allowed",
             with(start_values(), "Гемблинг", "Arbitrage (покупной)"),
             std::nullopt,
             std::nullopt,
             "ok",
             8,
             v.caution,
             C.yellow,
             "!",
             {std::string(f.roi_very_high), risk_line(f.risk_critical, 8),
              "Вертикаль высокого риска (базовый риск 9/10)", payback_line("1"),
              "Источник трафика низкого качества (риск 6/6)"},
             {std::string(rec.scale_up)},
             1},
        // Base risk exactly 8 adds the high-risk vertical line.
        Case{"base_risk_8",
             with(start_values(), "Серые товары", "SEO/Контент"),
             std::nullopt,
             std::nullopt,
             "ok",
             5,
             v.high_roi_risky,
             C.yellow,
             "!",
             {std::string(f.roi_very_high), risk_line(f.risk_moderate, 5),
              "Вертикаль высокого риска (базовый риск 8/10)", payback_line("1")},
             {std::string(rec.scale_up)},
             1},
        // ROI between 100 and 200: score 5 is good, 6 and 7 take the small budget, 8 caution.
        Case{"roi_150_score_5",
             roi_150("Нутра (фарма)", "ВКонтакте (VK Ads)"),
             std::nullopt,
             std::nullopt,
             "ok",
             5,
             v.good,
             C.accent2,
             "↗",
             {std::string(f.roi_high), risk_line(f.risk_moderate, 5), payback_line("1")},
             {std::string(rec.test_budget)},
             1},
        Case{"roi_150_score_6",
             roi_150("Финансы (МФО/займы)", "Push (RichAds)"),
             std::nullopt,
             std::nullopt,
             "ok",
             6,
             v.good_high_risk,
             C.yellow,
             "!",
             {std::string(f.roi_high), risk_line(f.risk_high, 6), payback_line("1"),
              "Источник трафика низкого качества (риск 4/6)"},
             {std::string(rec.test_budget)},
             1},
        Case{"roi_150_score_8",
             roi_150("Гемблинг", "Arbitrage (покупной)"),
             std::nullopt,
             std::nullopt,
             "ok",
             8,
             v.caution,
             C.yellow,
             "!",
             {std::string(f.roi_high), risk_line(f.risk_critical, 8),
              "Вертикаль высокого риска (базовый риск 9/10)", payback_line("1"),
              "Источник трафика низкого качества (риск 6/6)"},
             {std::string(rec.test_budget)},
             1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Cheap clicks that seldom convert and are seldom approved: every list at its longest.
OfferParams cheap_low_quality(OfferParams p) {
    // Cost per click 0.1 keeps ROI above 200, while conversion 1.5 % and approval 30 % bring in
    // the low_conversion and low_approval recommendations, appended after test_budget in the cases
    // below.
    p.cpc = 0.1;
    p.conv_pct = 1.5;
    p.approve = 30.0;
    return p;
}

// Two rows on the hardcore adult vertical: the teaser source bans it, giving score 9 and the
// banned verdict; the push source restricts it, giving score 8 and caution. Both carry five
// factors, five recommendations and three warnings, and only the first two recommendations differ.
INSTANTIATE_TEST_SUITE_P(
    ListSizes, SelectionTest,
    ::testing::Values(
        // Banned on a black vertical with low conversion and approval: 3 warnings, 5 factors,
        // 5 recommendations.
        Case{"largest_lists_banned",
             cheap_low_quality(start_values("CPC - За клики", "Адалт (хардкор)",
                                            "Тизеры (Kadam/Марка)")),
             std::nullopt,
             std::nullopt,
             "banned",
             9,
             v.banned,
             C.red,
             "✗",
             {std::string(f.roi_very_high), risk_line(f.risk_critical, 9),
              "Вертикаль высокого риска (базовый риск 9/10)", payback_line("1"),
              "Источник трафика низкого качества (риск 4/6)"},
             {std::string(rec.banned_first), std::string(rec.banned_second),
              std::string(rec.test_budget), std::string(rec.low_conversion),
              std::string(rec.low_approval)},
             3},
        Case{"largest_lists_restricted",
             cheap_low_quality(start_values("CPC - За клики", "Адалт (хардкор)",
                                            "Push (PropellerAds)")),
             std::nullopt,
             std::nullopt,
             "restricted",
             8,
             v.caution,
             C.yellow,
             "!",
             {std::string(f.roi_very_high), risk_line(f.risk_critical, 8),
              "Вертикаль высокого риска (базовый риск 9/10)", payback_line("1"),
              "Источник трафика низкого качества (риск 4/6)"},
             {std::string(rec.restricted_first), std::string(rec.restricted_second),
              std::string(rec.test_budget), std::string(rec.low_conversion),
              std::string(rec.low_approval)},
             3}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
