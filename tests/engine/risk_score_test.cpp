// The risk score: weighting, rounding half to even, the cap at 10, and its range over every
// vertical and source.

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/risk.h"
#include "tests/engine/start_values.h"

namespace {

using engine::risk_score_of;
using engine::RiskParts;
using engine::round_half_even;

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Row {
        double q;
        double rounded;
    };
    for (const Row& row : {Row{0.5, 0.0}, Row{1.5, 2.0}, Row{2.5, 2.0}, Row{3.5, 4.0},
                           Row{9.5, 10.0}, Row{10.5, 10.0}, Row{-0.5, 0.0}, Row{-1.5, -2.0},
                           Row{2.4999999999999996, 2.0}, Row{2.5000000000000004, 3.0},
                           Row{7.647058823529411, 8.0}, Row{0.0, 0.0}, Row{4.0, 4.0}}) {
        EXPECT_EQ(round_half_even(row.q), row.rounded) << row.q;
    }
}

TEST(RiskScore, WeightedPartsScaledToTenPoints) {
    struct Row {
        RiskParts parts;
        int score;
    };
    const Row rows[] = {
        {{2, 1, 0, 0, 0}, 2},    // 0.9 -> q 1.513: the lowest a table row can give
        {{9, 1, 4, 0, 2}, 8},    // 4.55 -> q 7.647
        {{9, 5, 4, 3, 2}, 9},    // q 9.4958, the closest to a half any parts come
        {{7, 6, 4, 2, 2}, 8},    // q 8.4874
        {{9, 6, 4, 4, 2}, 10},   // 5.95, every part at its largest
        {{5, 3, 0, 0, 1}, 4},    // the rows for keys the tables lack: 2.45 -> q 4.118
        {{5, 3, 0, 4, 1}, 5},    // 2.85 -> q 4.79
        {{12, 9, 4, 4, 2}, 10},  // beyond the largest sum: capped
    };
    for (const Row& row : rows) {
        const RiskParts& p = row.parts;
        EXPECT_EQ(risk_score_of(p), row.score)
            << p.base_vert_risk << " " << p.base_src_risk << " " << p.moderation_risk << " "
            << p.financial_risk << " " << p.category_risk;
    }
}

TEST(RiskScore, FinancialRiskSteps) {
    struct Row {
        double roi;
        int risk;
    };
    for (const Row& row : {Row{1e9, 0}, Row{200.0, 0}, Row{199.99, 1}, Row{100.0, 1}, Row{99.99, 2},
                           Row{50.0, 2}, Row{49.99, 3}, Row{0.0, 3}, Row{-0.0, 3}, Row{-0.01, 4},
                           Row{-1e300, 4}, Row{std::numeric_limits<double>::infinity(), 0},
                           Row{-std::numeric_limits<double>::infinity(), 4},
                           Row{std::numeric_limits<double>::quiet_NaN(), 4}}) {
        EXPECT_EQ(engine::financial_risk_of(row.roi), row.risk) << row.roi;
    }
}

// Over every vertical and source and every financial outcome, the score stays within 2..10
// and the breakdown shows the parts it was made from.
TEST(RiskScore, EveryTablePairStaysWithinTwoAndTen) {
    const EngineTexts& texts = ru_engine_texts;
    const double payouts[] = {1400.0, 80.0, 40.0, 20.0, 1.0};  // ROI > 200 down to a loss
    for (const auto& [vertical, vinfo] : engine::VERTICALS(texts)) {
        for (const auto& [source, sinfo] : engine::SOURCES(texts)) {
            for (double payout : payouts) {
                engine::OfferParams p = engine_test::start_values(
                    "CPC - За клики", std::string(vertical), std::string(source));
                p.payout = payout;
                const engine::OfferResult r = engine::calculate(p, texts);
                SCOPED_TRACE(std::string(vertical) + " / " + std::string(source));
                EXPECT_GE(r.risk_score, 2);
                EXPECT_LE(r.risk_score, 10);
                ASSERT_EQ(r.risk_breakdown.size(), 4u);
                EXPECT_EQ(r.risk_breakdown[0].value, std::to_string(vinfo.base_vert_risk) + "/10");
                EXPECT_EQ(r.risk_breakdown[1].value, std::to_string(sinfo.src_risk) + "/6");
                EXPECT_EQ(r.risk_breakdown[3].value,
                          "+" + std::to_string(engine::financial_risk_of(r.roi)));
            }
        }
    }
}

}  // namespace
