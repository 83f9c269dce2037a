// Thresholds of the evaluation's inputs: payment models, the order of the arithmetic, the
// input percentages, keys the tables lack and the warnings they give.

#include <gtest/gtest.h>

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

// Runs calculate on the form's start values with single fields changed, and checks where each
// input's rules switch. The payment-model text picks the cost formula by exact comparison against
// the model texts of the language passed in. Figures follow left-to-right double arithmetic down
// to the last bit. Conversion below 2% and approval below 40% each append a recommendation.
// Vertical or source keys missing from the tables fall back to fixed risk values with no
// restriction. Every test reads the Russian texts through ru and rec, except the two that pass the
// English texts.
const EngineTexts& ru = ru_engine_texts;
const RecommendationTexts& rec = ru.recommendations;

// ---- Payment models ------------------------------------------------------------------------

TEST(PaymentModel, EachModelTextPicksItsCostRule) {
    // One payment-model text and the daily cost it must give with the start values: 700 clicks,
    // cpc 5, 5% conversion, and extra costs of 10% giving the factor 1.1.
    struct Case {
        std::string model;
        double cost_day;
    };
    // Only the exact Russian CPC and CPM texts get their own formula. Every other text here gets
    // the per-conversion cost 700 * 5 * 0.05 * 1.1 = 192.5: CPL, CPA, the English texts, a
    // lower-case variant and an empty model.
    const std::vector<Case> cases = {
        {"CPC - За клики", 3850.0000000000005},     // clicks * cpc * 1.1
        {"CPM - За показы", 3.8500000000000005},    // clicks / 1000 * cpc * 1.1
        {"CPL - За лиды", 192.50000000000003},      // clicks * cpc * 0.05 * 1.1
        {"CPA - За действие", 192.50000000000003},  // per conversion as well
        {"CPC - Per click", 192.50000000000003},    // the other language's text is unknown
        {"CPM - Per impressions", 192.50000000000003},
        {"cpc - за клики", 192.50000000000003},  // exact comparison
        {"", 192.50000000000003},
    };
    // Each case starts from fresh start values, so only the model differs between cases.
    for (const Case& c : cases) {
        OfferParams p = start_values();
        p.model = c.model;
        const OfferResult r = calculate(p, ru);
        // The comparison is exact, so the expected values carry the rounding of the product:
        // 3850.0000000000005 rather than 3850.
        EXPECT_EQ(r.cost_day, c.cost_day) << c.model;
        // The model text is copied into the result unchanged, even when it is not recognised.
        EXPECT_EQ(r.model, c.model);
        // Leads never depend on the model, and the multiplier never enters the cost.
        EXPECT_EQ(r.leads_day, 40.25) << c.model;
    }
}

// The recognised model texts come from the texts passed to calculate. Under the English texts, the
// English CPM text gets the per-impression cost 0.7 * 5 * 1.1 = 3.85. The Russian CPM text falls
// back to the per-conversion 192.5.
TEST(PaymentModel, EnglishTextsAreRecognisedOnlyWithEnglishTexts) {
    OfferParams p = start_values();
    p.model = "CPM - Per impressions";
    EXPECT_EQ(calculate(p, en_engine_texts).cost_day, 3.8500000000000005);
    p.model = "CPM - За показы";
    EXPECT_EQ(calculate(p, en_engine_texts).cost_day, 192.50000000000003);
}

// Products and sums run left to right as written; another grouping changes the last digits of
// these figures (for instance 1263.735 for the cost and 11.488499999999998 for the leads).
TEST(EvaluationOrder, FiguresMatchLeftToRightDoubleArithmetic) {
    // A model and the figures that depend on it; leads, approved leads and revenue are the same
    // for all three rows.
    struct Row {
        const char* model;
        double cost_day, profit_day, profit_month, roi, payback_days;
    };
    const Row rows[] = {
        {"CPC - За клики", 1263.7349999999997, 2756.837902500001, 82705.13707500002,
         218.15000000000012, 0.4584001833600731},
        {"CPM - За показы", 1.2637349999999998, 4019.3091675000005, 120579.27502500001,
         318050.0000000001, 0.00031441597233139435},
        {"CPL - За лиды", 37.91204999999999, 3982.6608525000006, 119479.82557500002,
         10505.000000000005, 0.009519276534983337},
    };
    for (const Row& row : rows) {
        // Designated initializers must follow the declaration order of OfferParams. With 3%
        // conversion and the Facebook Ads multiplier 1.15, leads are 333 * 0.03 * 1.15 = 11.4885.
        // Approval of 45% gives 5.169825 approved leads, and a payout of 777.7 gives a revenue of
        // about 4020.57.
        const OfferParams p{.model = row.model,
                            .cpc = 3.3,
                            .conv_pct = 3.0,
                            .approve = 45.0,
                            .payout = 777.7,
                            .daily_clicks = 333,
                            .extra_costs = 15.0,
                            .vertical = "E-commerce",
                            .source = "Facebook Ads"};
        const OfferResult r = calculate(p, ru);
        SCOPED_TRACE(row.model);
        // For CPC the cost is 333 * 3.3 * 1.15 (15% extra costs), about 1263.735. Daily profit is
        // revenue minus cost and the monthly profit is 30 times that. ROI is profit over cost
        // times 100 (218.15), and payback_days is cost over daily profit (0.4584).
        EXPECT_EQ(r.cost_day, row.cost_day);
        EXPECT_EQ(r.leads_day, 11.4885);
        EXPECT_EQ(r.approved_day, 5.169825);
        EXPECT_EQ(r.revenue_day, 4020.5729025000005);
        EXPECT_EQ(r.profit_day, row.profit_day);
        EXPECT_EQ(r.profit_month, row.profit_month);
        EXPECT_EQ(r.roi, row.roi);
        EXPECT_EQ(r.payback_days, row.payback_days);
    }
}

// ---- Input percentages ----------------------------------------------------------------------

TEST(InputPercentages, ConversionBelowTwoAndApprovalBelowFortyAddLines) {
    // One threshold case: the two inputs and whether each low-input recommendation is expected.
    struct Row {
        double conv_pct;
        double approve;
        bool low_conversion;
        bool low_approval;
    };
    // Values exactly at 2 and 40 add nothing, so both comparisons are strict. 1.99 and 39.99 each
    // add their own line, independently of the other.
    for (const Row& row : {Row{2.0, 40.0, false, false}, Row{1.99, 40.0, true, false},
                           Row{2.0, 39.99, false, true}, Row{1.99, 39.99, true, true}}) {
        OfferParams p = start_values();
        p.conv_pct = row.conv_pct;
        p.approve = row.approve;
        const Lines lines = calculate(p, ru).recommendations;
        // Matches whole lines against the rec fields, so this test follows the wording rather than
        // pinning it.
        auto has = [&](std::string_view line) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        SCOPED_TRACE(testing::Message() << row.conv_pct << " / " << row.approve);
        EXPECT_EQ(has(rec.low_conversion), row.low_conversion);
        EXPECT_EQ(has(rec.low_approval), row.low_approval);
        // Conversion before approval, both after the budget line.
        if (row.low_conversion && row.low_approval) {
            EXPECT_EQ(lines.back(), rec.low_approval);
            EXPECT_EQ(lines[lines.size() - 2], rec.low_conversion);
        }
    }
}

// ---- Keys the tables lack ------------------------------------------------------------------

TEST(MissingKeys, UnknownVerticalIsGreyWithBaseRiskFive) {
    // "X" is in neither table, so the vertical falls back to the grey category with base risk 5
    // and the grey warning line built around the key as typed. Facebook Ads has no restriction for
    // it.
    const OfferResult r = calculate(with(start_values(), "X", "Facebook Ads"), ru);
    EXPECT_EQ(r.mod_category, "grey");
    EXPECT_EQ(r.restriction, "ok");
    EXPECT_EQ(r.warnings, Lines{"\u2139\uFE0F Вертикаль «X» — серая, требует осторожности"});
    // Breakdown entry 0 is the vertical's base risk out of 10.
    EXPECT_EQ(r.risk_breakdown[0].value, "5/10");
    // 5 * 0.35 + 1 * 0.2 + 1 * 0.1 = 2.05, score round(3.445) = 3.
    EXPECT_EQ(r.risk_score, 3);
    EXPECT_EQ(r.vertical, "X");
}

TEST(MissingKeys, UnknownSourceHasMultiplierOneRiskThreeAndNoRestriction) {
    // Gambling would be banned on a real Facebook row; an unknown source restricts nothing.
    const OfferResult r = calculate(with(start_values(), "Гемблинг", "Facebook"), ru);
    // "Facebook" differs from the table key "Facebook Ads", so no restriction row applies and the
    // status stays ok.
    EXPECT_EQ(r.restriction, "ok");
    // An unknown source has the multiplier 1.0: 700 clicks * 5% = 35 leads, against 40.25 with the
    // Facebook Ads multiplier of 1.15.
    EXPECT_EQ(r.leads_day, 700 * 0.05 * 1.0);
    // Entry 1 holds the source risk out of 6, which is 3 for unknown sources; entry 2 holds the
    // moderation addition, +0 with the Russian word for ok.
    EXPECT_EQ(r.risk_breakdown[1].value, "3/6");
    EXPECT_EQ(r.risk_breakdown[2].value, "+0 (ок)");
    EXPECT_EQ(r.source, "Facebook");
}

TEST(MissingKeys, KeysOfTheOtherLanguageAreUnknown) {
    // Tables are looked up only in the texts passed in. English vertical and source keys under the
    // Russian texts therefore get the same defaults as any unknown key: grey, base risk 5,
    // multiplier 1 and source risk 3.
    const OfferResult r = calculate(with(start_values(), "Gambling", "VKontakte (VK Ads)"), ru);
    EXPECT_EQ(r.mod_category, "grey");
    EXPECT_EQ(r.restriction, "ok");
    EXPECT_EQ(r.leads_day, 700 * 0.05 * 1.0);
    EXPECT_EQ(r.risk_breakdown[0].value, "5/10");
    EXPECT_EQ(r.risk_breakdown[1].value, "3/6");
}

// Warnings are independent: restriction lines first, then the category line.
TEST(Warnings, RestrictedGreyVerticalGivesThreeLinesInOrder) {
    // Crypto on Google Ads is both restricted and grey, so the two restriction lines come first
    // and the grey line follows; the second restriction line starts with three blanks.
    const OfferResult r = calculate(with(start_values(), "Крипто", "Google Ads"), ru);
    EXPECT_EQ(r.warnings,
              (Lines{"\u26A0\uFE0F ОГРАНИЧЕНИЯ: Google Ads требует особых условий для «Крипто»",
                     "   Нужен белый аккаунт / специальное разрешение / клоакинг.",
                     "\u2139\uFE0F Вертикаль «Крипто» — серая, требует осторожности"}));
    // A restriction adds 2 to the moderation part.
    EXPECT_EQ(r.risk_breakdown[2].value, "+2 (ограничение)");
}

TEST(Warnings, EnglishRestrictedAndGreyLines) {
    OfferParams p = with(start_values(), "Crypto", "Google Ads");
    // The model is switched to the English CPC text, since the Russian default text is not
    // recognised under the English texts.
    p.model = "CPC - Per click";
    const OfferResult r = calculate(p, en_engine_texts);
    EXPECT_EQ(
        r.warnings,
        (Lines{"\u26A0\uFE0F RESTRICTIONS: Google Ads requires special conditions for «Crypto»",
               "   Need a white account / special permission / cloaking.",
               "\u2139\uFE0F The vertical «Crypto» is grey, requires caution"}));
    // In English the moderation word is the status code itself.
    EXPECT_EQ(r.risk_breakdown[2].value, "+2 (restricted)");
}

}  // namespace
