// Inputs the form would never send but the engine must take without harm: NaN, infinities,
// huge and negative numbers, the largest click counts, and arbitrary key and model texts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "engine/engine.h"
#include "tests/engine/start_values.h"

namespace {

using engine::calculate;
using engine::OfferParams;
using engine::OfferResult;
using engine_test::start_values;
using Lines = std::vector<std::string>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// What holds for every result, whatever the input.
void expect_well_formed(const OfferResult& r, const OfferParams& p) {
    static const std::set<std::string> statuses = {"banned", "restricted", "ok"};
    static const std::set<std::string> colours = {"#ef4444", "#22c55e", "#eab308", "#06b6d4",
                                                  "#f97316"};
    static const std::set<std::string> icons = {"✗", "✓", "!", "↗", "~"};
    EXPECT_GE(r.risk_score, 0);
    EXPECT_LE(r.risk_score, 10);
    EXPECT_EQ(r.risk_breakdown.size(), 4u);
    EXPECT_TRUE(statuses.count(r.restriction)) << r.restriction;
    EXPECT_LE(r.warnings.size(), 3u);
    EXPECT_TRUE(colours.count(r.rec_color)) << r.rec_color;
    EXPECT_TRUE(icons.count(r.rec_icon)) << r.rec_icon;
    EXPECT_GE(r.factors.size(), 2u);
    EXPECT_LE(r.factors.size(), 5u);
    EXPECT_GE(r.recommendations.size(), 1u);
    EXPECT_LE(r.recommendations.size(), 5u);
    EXPECT_EQ(r.model, p.model);
    EXPECT_EQ(r.vertical, p.vertical);
    EXPECT_EQ(r.source, p.source);
    // No payback unless there is a profit.
    if (!(r.profit_day > 0)) {
        EXPECT_EQ(r.payback_days, 999.0);
    }
    if (!(r.cost_day > 0)) {
        EXPECT_EQ(r.roi, 0.0);
    }
}

// A ROI that is not a number fails every comparison: worst financial risk, the loss verdict,
// the loss factor and the payout recommendation.
TEST(Extremes, RoiNotANumber) {
    OfferParams p = start_values();
    p.payout = kNaN;  // revenue and profit are NaN, the cost stays positive
    const OfferResult r = calculate(p, ru_engine_texts);
    ASSERT_TRUE(std::isnan(r.roi));
    EXPECT_EQ(r.payback_days, 999.0);
    EXPECT_EQ(r.risk_breakdown[3].value, "+4");
    EXPECT_EQ(r.risk_score, 2);  // 0.7 + 0.2 + 0.4 = 1.3 -> q 2.18
    EXPECT_EQ(r.rec_text, "Убыток — Не запускайте");
    EXPECT_EQ(r.rec_color, "#ef4444");
    EXPECT_EQ(r.factors, (Lines{"Убыточная кампания", "Риск: низкий (2/10)"}));
    EXPECT_EQ(r.recommendations, Lines{"Пересмотрите выплату или смените оффер"});

    // A ban still comes first.
    p.vertical = "Гемблинг";
    const OfferResult banned = calculate(p, ru_engine_texts);
    EXPECT_EQ(banned.rec_text, "Запуск невозможен — смените источник");
    EXPECT_EQ(banned.factors.front(), "Убыточная кампания");
}

TEST(Extremes, CostNotANumberCountsAsNoCost) {
    OfferParams p = start_values();
    p.cpc = kNaN;
    const OfferResult r = calculate(p, ru_engine_texts);
    EXPECT_TRUE(std::isnan(r.cost_day));
    EXPECT_EQ(r.roi, 0.0);
    EXPECT_EQ(r.payback_days, 999.0);
    EXPECT_EQ(r.risk_breakdown[3].value, "+3");
}

TEST(Extremes, NaNPercentagesAddNoLowLines) {
    OfferParams p = start_values();
    p.conv_pct = kNaN;
    p.approve = kNaN;
    const OfferResult r = calculate(p, ru_engine_texts);
    for (const std::string& line : r.recommendations) {
        EXPECT_NE(line, "Конверсия ниже нормы — проверьте лендинг");
        EXPECT_NE(line, "Низкий апрув — обсудите условия с рекламодателем");
    }
}

// From finite inputs the payback can reach about -6.7e15 days: a cost of -1e300 against a
// profit of one unit in the last place. Its ceiling is written in full.
TEST(Extremes, HugeNegativePaybackIsWrittenInFull) {
    const OfferParams p{.model = "CPC - За клики",
                        .cpc = -1e300,
                        .conv_pct = 100.0,
                        .approve = 100.0,
                        .payout = std::nextafter(-1e300, 0.0),
                        .daily_clicks = 1,
                        .extra_costs = 0.0,
                        .vertical = "E-commerce",
                        .source = "ВКонтакте (VK Ads)"};
    const OfferResult r = calculate(p, ru_engine_texts);
    ASSERT_GT(r.profit_day, 0.0);
    EXPECT_EQ(r.payback_days, -6724873095247260.0);
    EXPECT_EQ(r.factors.back(), "Быстрая окупаемость (≤-6724873095247260 дней)");
}

TEST(Extremes, LargestClickCountsConvertWithoutOverflow) {
    OfferParams p = start_values();
    p.daily_clicks = std::numeric_limits<std::int64_t>::max();
    OfferResult r = calculate(p, ru_engine_texts);
    EXPECT_EQ(r.cost_day, 9223372036854775807.0 * 5.0 * 1.1);
    expect_well_formed(r, p);
    p.daily_clicks = std::numeric_limits<std::int64_t>::min();
    r = calculate(p, ru_engine_texts);
    EXPECT_LT(r.cost_day, 0.0);
    EXPECT_EQ(r.payback_days, 999.0);
    expect_well_formed(r, p);
}

// Every combination of awkward numbers in every numeric field, on every payment model.
TEST(Extremes, AnyNumbersGiveAWellFormedResult) {
    const double values[] = {kNaN, kInf, -kInf, 1e308, -1e308, 0.0, -0.0, 5e-324, -1.0, 2.0, 200.0};
    const std::int64_t clicks[] = {0,
                                   1,
                                   700,
                                   -5,
                                   std::numeric_limits<std::int64_t>::max(),
                                   std::numeric_limits<std::int64_t>::min()};
    const char* models[] = {"CPC - За клики", "CPM - За показы", "CPA - За действие"};
    int evaluated = 0;
    for (const char* model : models) {
        for (double a : values) {
            for (double b : values) {
                for (std::int64_t n : clicks) {
                    // cpc and payout take the pair (a, b); the percentages take (b, a).
                    const OfferParams p{.model = model,
                                        .cpc = a,
                                        .conv_pct = b,
                                        .approve = a,
                                        .payout = b,
                                        .daily_clicks = n,
                                        .extra_costs = a,
                                        .vertical = "Крипто",
                                        .source = "Google Ads"};
                    expect_well_formed(calculate(p, ru_engine_texts), p);
                    ++evaluated;
                }
            }
        }
    }
    EXPECT_EQ(evaluated, 3 * 11 * 11 * 6);
}

TEST(Extremes, AnyKeyOrModelTextIsAccepted) {
    const std::string texts[] = {
        "",
        std::string("E-commerce\0tail", 15),  // an embedded NUL: not the key
        "\xff\xfe\xd0",                       // not valid UTF-8
        std::string(100000, 'x'),
        "Гемблинг",
        "Facebook Ads",
    };
    for (const std::string& model : texts) {
        for (const std::string& vertical : texts) {
            for (const std::string& source : texts) {
                OfferParams p = start_values();
                p.model = model;
                p.vertical = vertical;
                p.source = source;
                const OfferResult r = calculate(p, en_engine_texts);
                expect_well_formed(r, p);
            }
        }
    }
    // The embedded NUL does not cut the key short.
    OfferParams p = start_values();
    p.vertical = std::string("E-commerce\0tail", 15);
    EXPECT_EQ(calculate(p, ru_engine_texts).mod_category, "grey");
}

}  // namespace
