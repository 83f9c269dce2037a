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

// One worked example in one language: the inputs and every field the evaluation gives back
// beside the money figures. Each row is a whole example, so a language that drifts from the
// other shows as one failing row.
struct Example {
    const char* name;
    const EngineTexts* texts;
    std::string model;
    std::string vertical;
    int risk_score;
    std::vector<BreakdownEntry> risk_breakdown;
    std::string restriction;
    Lines warnings;
    std::string rec_text;
    std::string rec_color;
    std::string rec_icon;
    Lines factors;
    Lines recommendations;
    std::string mod_category;
};

// Failure messages name the row rather than dumping its bytes.
void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }

class WorkedExampleTest : public ::testing::TestWithParam<Example> {};

TEST_P(WorkedExampleTest, EveryField) {
    const Example& e = GetParam();
    const OfferResult r = calculate(start_values(e.model, e.vertical), *e.texts);
    expect_example_money(r);
    EXPECT_EQ(r.risk_score, e.risk_score);
    EXPECT_EQ(r.risk_breakdown, e.risk_breakdown);
    EXPECT_EQ(r.restriction, e.restriction);
    EXPECT_EQ(r.warnings, e.warnings);
    EXPECT_EQ(r.rec_text, e.rec_text);
    EXPECT_EQ(r.rec_color, e.rec_color);
    EXPECT_EQ(r.rec_icon, e.rec_icon);
    EXPECT_EQ(r.factors, e.factors);
    EXPECT_EQ(r.recommendations, e.recommendations);
    EXPECT_EQ(r.model, e.model);
    EXPECT_EQ(r.vertical, e.vertical);
    EXPECT_EQ(r.source, "Facebook Ads");
    EXPECT_EQ(r.mod_category, e.mod_category);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    StartAndBanned, WorkedExampleTest,
    ::testing::Values(
        Example{"start_values_ru", &ru_engine_texts, "CPC - За клики", "E-commerce",
                2, {{"Вертикаль", "2/10"}, {"Источник", "1/6"}, {"Модерация", "+0 (ок)"}, {"Финансовый", "+0"}},
                "ok", {},
                "Отлично — Запускайте!", "#22c55e", "✓",
                {"Очень высокая рентабельность (>200%)", "Риск: низкий (2/10)", "Быстрая окупаемость (≤1 дней)"},
                {"Запускайте с полным бюджетом, масштабируйте"},
                "white"},
        Example{"start_values_en", &en_engine_texts, "CPC - Per click", "E-commerce",
                2, {{"Vertical", "2/10"}, {"Source", "1/6"}, {"Moderation", "+0 (ok)"}, {"Financial", "+0"}},
                "ok", {},
                "Excellent — Launch it!", "#22c55e", "✓",
                {"Very high profitability (>200%)", "Risk: low (2/10)", "Fast payback (≤1 days)"},
                {"Launch with full budget, scale up"},
                "white"},
        // Banned overrules a ROI far above 200.
        Example{"banned_gambling_ru", &ru_engine_texts, "CPC - За клики", "Гемблинг",
                8, {{"Вертикаль", "9/10"}, {"Источник", "1/6"}, {"Модерация", "+4 (бан)"}, {"Финансовый", "+0"}},
                "banned",
                {"\U0001F6AB ЗАПРЕЩЕНО: Facebook Ads не допускает вертикаль «Гемблинг»",
                 "   Аккаунт будет заблокирован. Используйте другой источник.",
                 "\u26A0\uFE0F Вертикаль «Гемблинг» относится к серо-чёрной категории"},
                "Запуск невозможен — смените источник", "#ef4444", "✗",
                {"Очень высокая рентабельность (>200%)", "Риск: критический (8/10) \u26A0",
                 "Вертикаль высокого риска (базовый риск 9/10)", "Быстрая окупаемость (≤1 дней)"},
                {"Выберите другой источник трафика для этой вертикали",
                 "Рассмотрите: Тизеры, Push, PopUnder или Adult-сети",
                 "Тест: 20-30% бюджета, анализируйте CR по дням"},
                "black"},
        Example{"banned_gambling_en", &en_engine_texts, "CPC - Per click", "Gambling",
                8, {{"Vertical", "9/10"}, {"Source", "1/6"}, {"Moderation", "+4 (banned)"}, {"Financial", "+0"}},
                "banned",
                {"\U0001F6AB BANNED: Facebook Ads does not allow the vertical «Gambling»",
                 "   Account will be blocked. Use a different source.",
                 "\u26A0\uFE0F The vertical «Gambling» belongs to a grey/black category"},
                "Launch impossible — change source", "#ef4444", "✗",
                {"Very high profitability (>200%)", "Risk: critical (8/10) \u26A0",
                 "High-risk vertical (base risk 9/10)", "Fast payback (≤1 days)"},
                {"Choose a different traffic source for this vertical",
                 "Consider: Tizers, Push, PopUnder or Adult networks",
                 "Test: 20-30% of budget, analyze CR by day"},
                "black"}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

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
