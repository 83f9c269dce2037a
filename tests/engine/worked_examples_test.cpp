// The two worked examples of the evaluation, every field, in both languages.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/engine.h"
#include "tests/engine/start_values.h"

namespace engine {
// Readable failure messages for breakdown entries.
void PrintTo(const BreakdownEntry& e, std::ostream* os) { *os << e.label << ": " << e.value; }
}  // namespace engine

namespace {

using engine::BreakdownEntry;
using engine::calculate;
using engine::OfferResult;
using engine_test::start_values;
using Lines = std::vector<std::string>;

// Money figures shared by both examples and both languages. Exact doubles: the cost is
// 700 * 5.0 * 1.1 evaluated left to right, one unit in the last place above 3850.
void expect_example_money(const OfferResult& r) {
    EXPECT_EQ(r.cost_day, std::nextafter(3850.0, 4000.0));
    EXPECT_EQ(r.cost_day, 3850.0000000000005);
    EXPECT_EQ(r.leads_day, 40.25);
    EXPECT_EQ(r.approved_day, 20.125);
    EXPECT_EQ(r.revenue_day, 28175.0);
    EXPECT_EQ(r.profit_day, 24325.0);
    EXPECT_EQ(r.profit_month, 729750.0);
    EXPECT_EQ(r.roi, 631.8181818181818);
    EXPECT_NEAR(r.roi, 631.818, 0.0005);
    EXPECT_EQ(r.payback_days, 0.15827338129496404);
    EXPECT_NEAR(r.payback_days, 0.158273, 0.0000005);
}

TEST(WorkedExample, StartValuesInRussian) {
    const OfferResult r = calculate(start_values("CPC - За клики", "E-commerce"), ru_engine_texts);
    expect_example_money(r);
    EXPECT_EQ(r.risk_score, 2);
    EXPECT_EQ(r.risk_breakdown, (std::vector<BreakdownEntry>{{"Вертикаль", "2/10"},
                                                             {"Источник", "1/6"},
                                                             {"Модерация", "+0 (ок)"},
                                                             {"Финансовый", "+0"}}));
    EXPECT_EQ(r.restriction, "ok");
    EXPECT_EQ(r.warnings, Lines{});
    EXPECT_EQ(r.rec_text, "Отлично — Запускайте!");
    EXPECT_EQ(r.rec_color, "#22c55e");
    EXPECT_EQ(r.rec_icon, "✓");
    EXPECT_EQ(r.factors, (Lines{"Очень высокая рентабельность (>200%)", "Риск: низкий (2/10)",
                                "Быстрая окупаемость (≤1 дней)"}));
    EXPECT_EQ(r.recommendations, Lines{"Запускайте с полным бюджетом, масштабируйте"});
    EXPECT_EQ(r.model, "CPC - За клики");
    EXPECT_EQ(r.vertical, "E-commerce");
    EXPECT_EQ(r.source, "Facebook Ads");
    EXPECT_EQ(r.mod_category, "white");
}

TEST(WorkedExample, StartValuesInEnglish) {
    const OfferResult r = calculate(start_values("CPC - Per click", "E-commerce"), en_engine_texts);
    expect_example_money(r);
    EXPECT_EQ(r.risk_score, 2);
    EXPECT_EQ(r.risk_breakdown, (std::vector<BreakdownEntry>{{"Vertical", "2/10"},
                                                             {"Source", "1/6"},
                                                             {"Moderation", "+0 (ok)"},
                                                             {"Financial", "+0"}}));
    EXPECT_EQ(r.restriction, "ok");
    EXPECT_EQ(r.warnings, Lines{});
    EXPECT_EQ(r.rec_text, "Excellent — Launch it!");
    EXPECT_EQ(r.rec_color, "#22c55e");
    EXPECT_EQ(r.rec_icon, "✓");
    EXPECT_EQ(r.factors, (Lines{"Very high profitability (>200%)", "Risk: low (2/10)",
                                "Fast payback (≤1 days)"}));
    EXPECT_EQ(r.recommendations, Lines{"Launch with full budget, scale up"});
    EXPECT_EQ(r.model, "CPC - Per click");
    EXPECT_EQ(r.vertical, "E-commerce");
    EXPECT_EQ(r.source, "Facebook Ads");
    EXPECT_EQ(r.mod_category, "white");
}

TEST(WorkedExample, BannedGamblingInRussian) {
    const OfferResult r = calculate(start_values("CPC - За клики", "Гемблинг"), ru_engine_texts);
    expect_example_money(r);
    EXPECT_EQ(r.risk_score, 8);
    EXPECT_EQ(r.risk_breakdown, (std::vector<BreakdownEntry>{{"Вертикаль", "9/10"},
                                                             {"Источник", "1/6"},
                                                             {"Модерация", "+4 (бан)"},
                                                             {"Финансовый", "+0"}}));
    EXPECT_EQ(r.restriction, "banned");
    EXPECT_EQ(r.warnings,
              (Lines{"\U0001F6AB ЗАПРЕЩЕНО: Facebook Ads не допускает вертикаль «Гемблинг»",
                     "   Аккаунт будет заблокирован. Используйте другой источник.",
                     "\u26A0\uFE0F Вертикаль «Гемблинг» относится к серо-чёрной категории"}));
    // Banned overrules a ROI far above 200.
    EXPECT_EQ(r.rec_text, "Запуск невозможен — смените источник");
    EXPECT_EQ(r.rec_color, "#ef4444");
    EXPECT_EQ(r.rec_icon, "✗");
    EXPECT_EQ(
        r.factors,
        (Lines{"Очень высокая рентабельность (>200%)", "Риск: критический (8/10) \u26A0",
               "Вертикаль высокого риска (базовый риск 9/10)", "Быстрая окупаемость (≤1 дней)"}));
    EXPECT_EQ(r.recommendations, (Lines{"Выберите другой источник трафика для этой вертикали",
                                        "Рассмотрите: Тизеры, Push, PopUnder или Adult-сети",
                                        "Тест: 20-30% бюджета, анализируйте CR по дням"}));
    EXPECT_EQ(r.model, "CPC - За клики");
    EXPECT_EQ(r.vertical, "Гемблинг");
    EXPECT_EQ(r.source, "Facebook Ads");
    EXPECT_EQ(r.mod_category, "black");
}

TEST(WorkedExample, BannedGamblingInEnglish) {
    const OfferResult r = calculate(start_values("CPC - Per click", "Gambling"), en_engine_texts);
    expect_example_money(r);
    EXPECT_EQ(r.risk_score, 8);
    EXPECT_EQ(r.risk_breakdown, (std::vector<BreakdownEntry>{{"Vertical", "9/10"},
                                                             {"Source", "1/6"},
                                                             {"Moderation", "+4 (banned)"},
                                                             {"Financial", "+0"}}));
    EXPECT_EQ(r.restriction, "banned");
    EXPECT_EQ(r.warnings,
              (Lines{"\U0001F6AB BANNED: Facebook Ads does not allow the vertical «Gambling»",
                     "   Account will be blocked. Use a different source.",
                     "\u26A0\uFE0F The vertical «Gambling» belongs to a grey/black category"}));
    EXPECT_EQ(r.rec_text, "Launch impossible — change source");
    EXPECT_EQ(r.rec_color, "#ef4444");
    EXPECT_EQ(r.rec_icon, "✗");
    EXPECT_EQ(r.factors, (Lines{"Very high profitability (>200%)", "Risk: critical (8/10) \u26A0",
                                "High-risk vertical (base risk 9/10)", "Fast payback (≤1 days)"}));
    EXPECT_EQ(r.recommendations, (Lines{"Choose a different traffic source for this vertical",
                                        "Consider: Tizers, Push, PopUnder or Adult networks",
                                        "Test: 20-30% of budget, analyze CR by day"}));
    EXPECT_EQ(r.model, "CPC - Per click");
    EXPECT_EQ(r.vertical, "Gambling");
    EXPECT_EQ(r.source, "Facebook Ads");
    EXPECT_EQ(r.mod_category, "black");
}

// The verdict icons are single characters; the colour is a palette value, not a name.
TEST(WorkedExample, IconAndColourForms) {
    const OfferResult r = calculate(start_values("CPC - За клики", "E-commerce"), ru_engine_texts);
    EXPECT_EQ(r.rec_icon, "\u2713");
    EXPECT_EQ(r.rec_color, engine::C.green);
    const OfferResult banned =
        calculate(start_values("CPC - За клики", "Гемблинг"), ru_engine_texts);
    EXPECT_EQ(banned.rec_icon, "\u2717");
    EXPECT_EQ(banned.rec_color, engine::C.red);
}

}  // namespace
