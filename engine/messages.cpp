/*
 * Turns one evaluation's MessageInputs into texts: warnings from the restriction and the
 * moderation category, a verdict from ROI and risk score, factor lines, recommendations and the
 * risk breakdown. Each function only picks texts of the given language and joins them with concat,
 * and none keeps state, so the order of calls does not matter. The restriction is compared with
 * the language-independent status codes, and mod_cat with the category words of the vertical
 * table.
 */
#include "engine/messages.h"

#include "engine/palette.h"
#include "engine/text_building.h"

namespace engine {

std::vector<std::string> warnings_for(const MessageInputs& in, const EngineTexts& texts) {
    const WarningTexts& w = texts.warnings;
    std::vector<std::string> lines;
    lines.reserve(3);
    // Banned and restricted exclude each other, so there are at most two restriction lines, and at
    // most three lines with the category line.
    if (in.restriction == kBanned) {
        lines.push_back(concat({w.banned.before_source, in.source, w.banned.before_vertical,
                                in.vertical, w.banned.after_vertical}));
        lines.emplace_back(w.banned_second);
    } else if (in.restriction == kRestricted) {
        lines.push_back(concat({w.restricted.before_source, in.source, w.restricted.before_vertical,
                                in.vertical, w.restricted.after_vertical}));
        lines.emplace_back(w.restricted_second);
    }
    // A white category adds no line.
    if (in.mod_cat == "black") {
        lines.push_back(concat({w.black_vertical.before, in.vertical, w.black_vertical.after}));
    } else if (in.mod_cat == "grey") {
        lines.push_back(concat({w.grey_vertical.before, in.vertical, w.grey_vertical.after}));
    }
    return lines;
}

// The first row whose condition holds. A banned source overrules any ROI.
Verdict verdict_for(const MessageInputs& in, const EngineTexts& texts) {
    const VerdictTexts& v = texts.verdicts;
    const double roi = in.roi;
    const int score = in.risk_score;
    if (in.restriction == kBanned) return {v.banned, C.red, "✗"};
    // Example: ROI 250 with score 8 fails both 200-rows and both 100-rows and lands on caution.
    if (roi >= 200 && score <= 4) return {v.excellent, C.green, "✓"};
    if (roi >= 200 && score <= 7) return {v.high_roi_risky, C.yellow, "!"};
    if (roi >= 100 && score <= 5) return {v.good, C.accent2, "↗"};
    if (roi >= 100 && score <= 7) return {v.good_high_risk, C.yellow, "!"};
    // A ROI that is not a number fails every comparison and ends at loss.
    if (roi >= 50) return {v.caution, C.yellow, "!"};
    if (roi > 0) return {v.weak, C.orange, "~"};
    return {v.loss, C.red, "✗"};
}

namespace {

std::string_view profitability_line(double roi, const FactorTexts& f) {
    // Strict comparisons here, unlike the risk and verdict thresholds.
    if (roi > 200) return f.roi_very_high;
    // A ROI of exactly 200 lands here, while the verdict and the recommendations already count it
    // as 200 or more.
    if (roi > 100) return f.roi_high;
    if (roi > 50) return f.roi_medium;
    if (roi > 0) return f.roi_low;
    return f.roi_loss;
}

// The bands are 0 to 3 low, 4 to 5 moderate, 6 to 7 high, and 8 or more critical.
const TextAround& risk_level_line(int score, const FactorTexts& f) {
    if (score <= 3) return f.risk_low;
    if (score <= 5) return f.risk_moderate;
    if (score <= 7) return f.risk_high;
    return f.risk_critical;
}

// Puts a value between the before and after parts of a TextAround.
std::string around(const TextAround& text, std::string_view value) {
    return concat({text.before, value, text.after});
}

}  // namespace

std::vector<std::string> factors_for(const MessageInputs& in, const EngineTexts& texts) {
    const FactorTexts& f = texts.factors;
    std::vector<std::string> lines;
    lines.reserve(5);
    lines.emplace_back(profitability_line(in.roi, f));
    // The level line carries the score itself, for example 6 inside the high-risk text.
    lines.push_back(around(risk_level_line(in.risk_score, f), whole_number_text(in.risk_score)));
    if (in.risk.base_vert_risk >= 8) {
        lines.push_back(around(f.high_risk_vertical, whole_number_text(in.risk.base_vert_risk)));
    }
    // kNoPayback is 999, so an offer without profit never gets this line.
    if (in.payback_days <= 7) {
        lines.push_back(around(f.fast_payback, ceiling_text(in.payback_days)));
    }
    // In the source table, tizers, the push networks, popunder, the adult networks and bought
    // arbitrage reach 4 or more.
    if (in.risk.base_src_risk >= 4) {
        lines.push_back(around(f.low_quality_source, whole_number_text(in.risk.base_src_risk)));
    }
    return lines;
}

std::vector<std::string> recommendations_for(const MessageInputs& in, const EngineTexts& texts) {
    const RecommendationTexts& r = texts.recommendations;
    std::vector<std::string> lines;
    lines.reserve(5);
    if (in.restriction == kBanned) {
        lines.emplace_back(r.banned_first);
        lines.emplace_back(r.banned_second);
    } else if (in.restriction == kRestricted) {
        lines.emplace_back(r.restricted_first);
        lines.emplace_back(r.restricted_second);
    }
    // Full budget only when the source allows the vertical outright.
    if (in.roi >= 200 && in.restriction == kOk) {
        lines.emplace_back(r.scale_up);
    } else if (in.roi >= 100) {
        lines.emplace_back(r.test_budget);
    } else if (in.roi >= 50) {
        lines.emplace_back(r.improve_landing);
    } else {
        lines.emplace_back(r.review_payout);
    }
    // Compared in percent as entered: conv_pct 1.5 adds low_conversion, and approve 35 adds
    // low_approval.
    if (in.conv_pct < 2) lines.emplace_back(r.low_conversion);
    if (in.approve < 40) lines.emplace_back(r.low_approval);
    return lines;
}

std::vector<BreakdownEntry> breakdown_for(const MessageInputs& in, const EngineTexts& texts) {
    const BreakdownTexts& b = texts.breakdown;
    // The status word appears in brackets after the moderation points.
    const std::string_view word = in.restriction == kBanned       ? b.word_banned
                                  : in.restriction == kRestricted ? b.word_restricted
                                                                  : b.word_ok;
    std::vector<BreakdownEntry> entries;
    entries.reserve(4);
    // The denominators are the table maxima, 10 for verticals and 6 for sources. The category risk
    // counts in the score but has no entry here.
    entries.push_back(
        {std::string(b.vertical), concat({whole_number_text(in.risk.base_vert_risk), "/10"})});
    entries.push_back(
        {std::string(b.source), concat({whole_number_text(in.risk.base_src_risk), "/6"})});
    entries.push_back({std::string(b.moderation),
                       concat({"+", whole_number_text(in.risk.moderation_risk), " (", word, ")"})});
    entries.push_back(
        {std::string(b.financial), concat({"+", whole_number_text(in.risk.financial_risk)})});
    return entries;
}

}  // namespace engine
