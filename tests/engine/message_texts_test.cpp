// Every message text of the evaluation, character for character, in both languages: warning
// lines (emoji with and without the variation selector, the three leading blanks, « »),
// verdicts, factor and recommendation lines. The selection tests pick lines by their field;
// these tables pin what each field says.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/engine.h"

namespace {

// Pins the exact text of every message field in the Russian and English texts. Fixed lines are
// read straight from their fields. Lines with slots are assembled by around, which joins the text
// pieces around the inserted values: S for a source, V for a vertical, or a single digit. Verdicts
// and recommendations are walked through arrays of pointers to members, paired index by index with
// their expected texts; static_assert keeps each pair of arrays the same length.
const EngineTexts& ru = ru_engine_texts;
const EngineTexts& en = en_engine_texts;

// One expected line, Russian and English side by side.
struct Expected {
    std::string ru;
    std::string en;
};

// A one-slot line: the text before the value, the value, then the text after it.
std::string around(const TextAround& t, std::string_view value) {
    return std::string(t.before) + std::string(value) + std::string(t.after);
}

// A two-slot line: the source first, then the vertical, with three fixed pieces around them.
std::string around(const TextAroundSourceVertical& t, std::string_view source,
                   std::string_view vertical) {
    return std::string(t.before_source) + std::string(source) + std::string(t.before_vertical) +
           std::string(vertical) + std::string(t.after_vertical);
}

TEST(MessageTexts, WarningLines) {
    const WarningTexts& r = ru.warnings;
    const WarningTexts& e = en.warnings;
    // Each row pairs the assembled Russian and English lines with the expected ones. The banned
    // line opens with U+1F6AB and no variation selector, while the restricted and category lines
    // open with U+26A0 or U+2139 followed by U+FE0F. The second lines are plain fields that begin
    // with three blanks.
    const std::pair<std::pair<std::string, std::string>, Expected> lines[] = {
        {{around(r.banned, "S", "V"), around(e.banned, "S", "V")},
         {"\U0001F6AB ЗАПРЕЩЕНО: S не допускает вертикаль \u00ABV\u00BB",
          "\U0001F6AB BANNED: S does not allow the vertical \u00ABV\u00BB"}},
        {{std::string(r.banned_second), std::string(e.banned_second)},
         {"   Аккаунт будет заблокирован. Используйте другой источник.",
          "   Account will be blocked. Use a different source."}},
        {{around(r.restricted, "S", "V"), around(e.restricted, "S", "V")},
         {"\u26A0\uFE0F ОГРАНИЧЕНИЯ: S требует особых условий для \u00ABV\u00BB",
          "\u26A0\uFE0F RESTRICTIONS: S requires special conditions for \u00ABV\u00BB"}},
        {{std::string(r.restricted_second), std::string(e.restricted_second)},
         {"   Нужен белый аккаунт / специальное разрешение / клоакинг.",
          "   Need a white account / special permission / cloaking."}},
        {{around(r.black_vertical, "V"), around(e.black_vertical, "V")},
         {"\u26A0\uFE0F Вертикаль \u00ABV\u00BB относится к серо-чёрной категории",
          "\u26A0\uFE0F The vertical \u00ABV\u00BB belongs to a grey/black category"}},
        {{around(r.grey_vertical, "V"), around(e.grey_vertical, "V")},
         {"\u2139\uFE0F Вертикаль \u00ABV\u00BB \u2014 серая, требует осторожности",
          "\u2139\uFE0F The vertical \u00ABV\u00BB is grey, requires caution"}},
    };
    // got.first is the Russian line and got.second the English one.
    for (const auto& [got, want] : lines) {
        EXPECT_EQ(got.first, want.ru);
        EXPECT_EQ(got.second, want.en);
    }
}

TEST(MessageTexts, VerdictsInTheOrderTheyAreTried) {
    // Pointers to members let one loop read the same field from both text sets. The order matches
    // verdicts_of in the language test, where a verdict's index is compared across languages.
    const std::string_view VerdictTexts::*fields[] = {
        &VerdictTexts::banned,         &VerdictTexts::excellent,
        &VerdictTexts::high_roi_risky, &VerdictTexts::good,
        &VerdictTexts::good_high_risk, &VerdictTexts::caution,
        &VerdictTexts::weak,           &VerdictTexts::loss};
    const Expected expected[] = {
        {"Запуск невозможен \u2014 смените источник", "Launch impossible \u2014 change source"},
        {"Отлично \u2014 Запускайте!", "Excellent \u2014 Launch it!"},
        {"Высокий ROI, но есть риски \u2014 тестируйте осторожно",
         "High ROI, but risks exist \u2014 test cautiously"},
        {"Хорошо \u2014 Тестируйте", "Good \u2014 Test it"},
        {"Хорошо, но риск высок \u2014 малый бюджет", "Good, but high risk \u2014 small budget"},
        {"Осторожно \u2014 Малый тест", "Caution \u2014 Small test"},
        {"Слабо \u2014 Доработайте оффер", "Weak \u2014 Improve the offer"},
        {"Убыток \u2014 Не запускайте", "Loss \u2014 Don't launch"},
    };
    // A field added to only one of the two arrays stops the build instead of being skipped.
    static_assert(std::size(fields) == std::size(expected));
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        // Failures name the row counted from 1.
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(ru.verdicts.*fields[i], expected[i].ru);
        EXPECT_EQ(en.verdicts.*fields[i], expected[i].en);
    }
}

TEST(MessageTexts, FactorLines) {
    const FactorTexts& r = ru.factors;
    const FactorTexts& e = en.factors;
    // Thresholds such as >200% and >100% are fixed text, not inserted values. The risk lines take
    // the score, the high-risk line the vertical's base risk out of 10, the payback line the days
    // after ≤ (U+2264), and the source line its risk out of 6.
    const std::pair<std::pair<std::string, std::string>, Expected> lines[] = {
        {{std::string(r.roi_very_high), std::string(e.roi_very_high)},
         {"Очень высокая рентабельность (>200%)", "Very high profitability (>200%)"}},
        {{std::string(r.roi_high), std::string(e.roi_high)},
         {"Высокая рентабельность (>100%)", "High profitability (>100%)"}},
        {{std::string(r.roi_medium), std::string(e.roi_medium)},
         {"Средняя рентабельность", "Medium profitability"}},
        {{std::string(r.roi_low), std::string(e.roi_low)},
         {"Низкая рентабельность", "Low profitability"}},
        {{std::string(r.roi_loss), std::string(e.roi_loss)},
         {"Убыточная кампания", "Unprofitable campaign"}},
        {{around(r.risk_low, "3"), around(e.risk_low, "3")},
         {"Риск: низкий (3/10)", "Risk: low (3/10)"}},
        {{around(r.risk_moderate, "5"), around(e.risk_moderate, "5")},
         {"Риск: умеренный (5/10)", "Risk: moderate (5/10)"}},
        {{around(r.risk_high, "7"), around(e.risk_high, "7")},
         {"Риск: высокий (7/10)", "Risk: high (7/10)"}},
        // One blank, then U+26A0 without a variation selector.
        {{around(r.risk_critical, "8"), around(e.risk_critical, "8")},
         {"Риск: критический (8/10) \u26A0", "Risk: critical (8/10) \u26A0"}},
        {{around(r.high_risk_vertical, "9"), around(e.high_risk_vertical, "9")},
         {"Вертикаль высокого риска (базовый риск 9/10)", "High-risk vertical (base risk 9/10)"}},
        {{around(r.fast_payback, "1"), around(e.fast_payback, "1")},
         {"Быстрая окупаемость (\u22641 дней)", "Fast payback (\u22641 days)"}},
        {{around(r.low_quality_source, "4"), around(e.low_quality_source, "4")},
         {"Источник трафика низкого качества (риск 4/6)", "Low-quality traffic source (risk 4/6)"}},
    };
    // Both languages must give the same digits around each slot, as the language test also
    // requires.
    for (const auto& [got, want] : lines) {
        EXPECT_EQ(got.first, want.ru);
        EXPECT_EQ(got.second, want.en);
    }
}

TEST(MessageTexts, RecommendationLines) {
    // The ten recommendation fields: the banned and restricted advice in first/second pairs, then
    // the money-based lines, then the two low-input lines.
    const std::string_view RecommendationTexts::*fields[] = {
        &RecommendationTexts::banned_first,     &RecommendationTexts::banned_second,
        &RecommendationTexts::restricted_first, &RecommendationTexts::restricted_second,
        &RecommendationTexts::scale_up,         &RecommendationTexts::test_budget,
        &RecommendationTexts::improve_landing,  &RecommendationTexts::review_payout,
        &RecommendationTexts::low_conversion,   &RecommendationTexts::low_approval};
    // The test-budget line contains "20-30%", which digits_of keeps whole, so both languages must
    // show the same range.
    const Expected expected[] = {
        {"Выберите другой источник трафика для этой вертикали",
         "Choose a different traffic source for this vertical"},
        {"Рассмотрите: Тизеры, Push, PopUnder или Adult-сети",
         "Consider: Tizers, Push, PopUnder or Adult networks"},
        {"Используйте клоакинг или подготовьте белый оффер",
         "Use cloaking or prepare a white offer"},
        {"Создайте авторизованный аккаунт рекламодателя",
         "Create an authorized advertiser account"},
        {"Запускайте с полным бюджетом, масштабируйте", "Launch with full budget, scale up"},
        {"Тест: 20-30% бюджета, анализируйте CR по дням",
         "Test: 20-30% of budget, analyze CR by day"},
        {"Улучшите лендинг и прелендинг перед масштабом",
         "Improve landing page and pre-lander before scaling"},
        {"Пересмотрите выплату или смените оффер", "Review the payout or change the offer"},
        {"Конверсия ниже нормы \u2014 проверьте лендинг",
         "Conversion below average \u2014 check the landing page"},
        {"Низкий апрув \u2014 обсудите условия с рекламодателем",
         "Low approval \u2014 discuss terms with the advertiser"},
    };
    // As with the verdicts, the two arrays cannot differ in length.
    static_assert(std::size(fields) == std::size(expected));
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        SCOPED_TRACE(i + 1);
        // Each field is read through the same member pointer in both languages, so a swap between
        // fields shows up in both columns.
        EXPECT_EQ(ru.recommendations.*fields[i], expected[i].ru);
        EXPECT_EQ(en.recommendations.*fields[i], expected[i].en);
    }
}

}  // namespace
