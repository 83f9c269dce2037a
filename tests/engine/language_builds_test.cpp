// The Russian and English texts make two builds of one engine. They may differ only in their
// texts (table keys and payment-model texts included) and in the word in brackets of the
// breakdown's moderation entry; every number, status, colour, icon and choice of line is the
// same. Checked over every vertical, source and payment model in several money situations.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "tests/engine/start_values.h"

namespace {

using engine::calculate;
using engine::OfferParams;
using engine::OfferResult;

// Calls calculate twice on the same offer, once with the Russian texts and once with the English
// ones, and compares the two results. Keys and model texts are paired by their position in each
// language's tables. Numbers must match bit for bit, and statuses, colours, icons and verdict
// positions must be equal. Each pair of message lines must hold the same digits and signs, with
// Cyrillic only on the Russian side. Separate tests check that the tables have equal sizes and the
// same values row by row. They also pin the model texts, moderation words and breakdown labels of
// both languages.
const EngineTexts& ru = ru_engine_texts;
const EngineTexts& en = en_engine_texts;

// The four model texts in a fixed order, so index m names the same payment model in both
// languages.
std::array<std::string_view, 4> models_of(const EngineTexts& t) {
    return {t.models.per_click, t.models.per_impressions, t.models.per_lead, t.models.per_action};
}

// The eight verdicts in the same order as the message tests list them, so a verdict's index
// identifies it regardless of language.
std::array<std::string_view, 8> verdicts_of(const EngineTexts& t) {
    const VerdictTexts& v = t.verdicts;
    return {v.banned,         v.excellent, v.high_roi_risky, v.good,
            v.good_high_risk, v.caution,   v.weak,           v.loss};
}

// Looks for rec_text among the verdicts by exact match and returns its index, or -1 when it
// matches none of them.
int verdict_row(const OfferResult& r, const EngineTexts& t) {
    const auto all = verdicts_of(t);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == r.rec_text) return static_cast<int>(i);
    }
    return -1;
}

// Cyrillic letters are U+0400..U+04FF: UTF-8 lead bytes 0xD0..0xD3.
bool has_cyrillic(std::string_view text) {
    // Continuation bytes are 0x80..0xBF and ASCII is below 0x80, so only a lead byte can match. «
    // », the em dash and the emoji start with 0xC2, 0xE2 or 0xF0, so they do not count as
    // Cyrillic.
    for (unsigned char c : text) {
        if (c >= 0xD0 && c <= 0xD3) return true;
    }
    return false;
}

// The digits and signs of a line: the numbers inserted into it, and those of its fixed text.
std::string digits_of(std::string_view text) {
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    std::string digits;
    // Keeps digits, percent signs, and a minus or plus only when a digit follows; points, slashes
    // and letters are dropped. For example, "Тест: 20-30% бюджета" gives "20-30%", "Risk: low
    // (3/10)" gives "310" and "+2 (restricted)" gives "+2".
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool sign = (c == '-' || c == '+') && i + 1 < text.size() && is_digit(text[i + 1]);
        if (is_digit(c) || sign || c == '%') digits += c;
    }
    return digits;
}

bool same_number(double a, double b) {
    // Any two NaNs count as equal. Otherwise every byte must match, so 0.0 and -0.0 differ and so
    // does a difference in the last bit, unlike with ==.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

void expect_same_lines(const std::vector<std::string>& ru_lines,
                       const std::vector<std::string>& en_lines, const char* what) {
    // ASSERT_EQ in a void helper returns only from the helper, so the calling test goes on after a
    // count mismatch.
    ASSERT_EQ(ru_lines.size(), en_lines.size()) << what;
    for (std::size_t i = 0; i < ru_lines.size(); ++i) {
        EXPECT_EQ(digits_of(ru_lines[i]), digits_of(en_lines[i])) << what << " " << i;
        // Requiring Cyrillic in each Russian line and none in each English line also catches a
        // line left untranslated on either side.
        EXPECT_TRUE(has_cyrillic(ru_lines[i])) << ru_lines[i];
        EXPECT_FALSE(has_cyrillic(en_lines[i])) << en_lines[i];
    }
}

// The input values that one money situation overrides; the other fields stay as start_values sets
// them.
struct Money {
    double cpc;
    double payout;
    double conv_pct;
    double approve;
};

TEST(LanguageBuilds, OnlyTextsAndTheModerationWordDiffer) {
    // A NaN payout yields a NaN ROI, which same_number accepts when both builds give it. A cpc of
    // 0 makes the cost zero.
    const Money situations[] = {
        {5.0, 1400.0, 5.0, 50.0},  // very profitable
        {5.0, 200.0, 5.0, 50.0},   // modest
        {5.0, 20.0, 1.5, 30.0},    // a loss, low conversion and approval
        {0.0, 100.0, 5.0, 50.0},   // free traffic
        {5.0, NAN, 5.0, 50.0},     // ROI not a number
    };
    // Row i of each Russian table is paired with row i of the English one;
    // TablesTranslateKeysOneToOne checks that the sizes and values line up.
    const auto ru_verticals = engine::VERTICALS(ru);
    const auto en_verticals = engine::VERTICALS(en);
    const auto ru_sources = engine::SOURCES(ru);
    const auto en_sources = engine::SOURCES(en);
    const auto ru_models = models_of(ru);
    const auto en_models = models_of(en);
    int compared = 0;
    for (std::size_t v = 0; v < ru_verticals.size(); ++v) {
        for (std::size_t s = 0; s < ru_sources.size(); ++s) {
            for (std::size_t m = 0; m < ru_models.size(); ++m) {
                for (const Money& money : situations) {
                    // Built from the Russian key and model at the current indices. The three text
                    // fields are then switched to their English counterparts, while the money
                    // fields stay as set.
                    OfferParams p = engine_test::start_values(std::string(ru_models[m]),
                                                              std::string(ru_verticals.key(v)),
                                                              std::string(ru_sources.key(s)));
                    p.cpc = money.cpc;
                    p.conv_pct = money.conv_pct;
                    p.approve = money.approve;
                    p.payout = money.payout;
                    const OfferResult a = calculate(p, ru);
                    p.model = en_models[m];
                    p.vertical = en_verticals.key(v);
                    p.source = en_sources.key(s);
                    const OfferResult b = calculate(p, en);
                    // The trace names the English keys, since p holds them by this point.
                    SCOPED_TRACE(p.vertical + " / " + p.source + " / " + p.model);

                    EXPECT_TRUE(same_number(a.roi, b.roi));
                    EXPECT_TRUE(same_number(a.profit_day, b.profit_day));
                    EXPECT_TRUE(same_number(a.profit_month, b.profit_month));
                    EXPECT_TRUE(same_number(a.cost_day, b.cost_day));
                    EXPECT_TRUE(same_number(a.revenue_day, b.revenue_day));
                    EXPECT_TRUE(same_number(a.leads_day, b.leads_day));
                    EXPECT_TRUE(same_number(a.approved_day, b.approved_day));
                    EXPECT_TRUE(same_number(a.payback_days, b.payback_days));
                    EXPECT_EQ(a.risk_score, b.risk_score);
                    EXPECT_EQ(a.restriction, b.restriction);
                    EXPECT_EQ(a.rec_color, b.rec_color);
                    EXPECT_EQ(a.rec_icon, b.rec_icon);
                    EXPECT_EQ(a.mod_category, b.mod_category);
                    // The check against -1 comes first because two unmatched verdicts would
                    // otherwise compare equal.
                    EXPECT_NE(verdict_row(a, ru), -1);
                    EXPECT_EQ(verdict_row(a, ru), verdict_row(b, en));

                    // Breakdown: the labels are texts; the values are the same except the
                    // moderation word, which in English is the status code itself.
                    ASSERT_EQ(a.risk_breakdown.size(), 4u);
                    ASSERT_EQ(b.risk_breakdown.size(), 4u);
                    // The vertical, source and financial entries carry no words and must be
                    // identical; entry 2 is checked separately below.
                    for (int i : {0, 1, 3}) {
                        EXPECT_EQ(a.risk_breakdown[i].value, b.risk_breakdown[i].value);
                    }
                    // The first four bytes are ASCII (sign, digit, blank, bracket), for example
                    // "+2 ("; the rest is the word and the closing bracket.
                    const std::string prefix = a.risk_breakdown[2].value.substr(0, 4);  // "+N ("
                    // The Russian word follows the restriction status: бан, ограничение or ок.
                    const std::string_view ru_word = a.restriction == "banned" ? "бан"
                                                     : a.restriction == "restricted" ? "ограничение"
                                                                                     : "ок";
                    EXPECT_EQ(a.risk_breakdown[2].value, prefix + std::string(ru_word) + ")");
                    // The English entry ends with the status code itself, which matches the
                    // English moderation words checked below.
                    EXPECT_EQ(b.risk_breakdown[2].value, prefix + a.restriction + ")");

                    expect_same_lines(a.warnings, b.warnings, "warnings");
                    expect_same_lines(a.factors, b.factors, "factors");
                    expect_same_lines(a.recommendations, b.recommendations, "recommendations");
                    ++compared;
                }
            }
        }
    }
    // 21 verticals * 25 sources * 4 models * 5 situations = 10500, so every combination was
    // compared and the table sizes are pinned too.
    EXPECT_EQ(compared, 21 * 25 * 4 * 5);
}

TEST(LanguageBuilds, TablesTranslateKeysOneToOne) {
    const auto rv = engine::VERTICALS(ru), ev = engine::VERTICALS(en);
    const auto rs = engine::SOURCES(ru), es = engine::SOURCES(en);
    const auto rr = engine::RESTRICTIONS(ru), er = engine::RESTRICTIONS(en);
    ASSERT_EQ(rv.size(), ev.size());
    ASSERT_EQ(rs.size(), es.size());
    ASSERT_EQ(rr.size(), er.size());
    // Row i must carry the same risk values and category in both languages, so only the keys
    // differ between the tables.
    for (std::size_t i = 0; i < rv.size(); ++i) {
        EXPECT_EQ(rv[i].info.base_vert_risk, ev[i].info.base_vert_risk);
        EXPECT_EQ(rv[i].info.mod_cat, ev[i].info.mod_cat);
    }
    for (std::size_t i = 0; i < rs.size(); ++i) {
        EXPECT_EQ(rs[i].info.src_mult, es[i].info.src_mult);
        EXPECT_EQ(rs[i].info.src_risk, es[i].info.src_risk);
    }
    // A restriction row names the same rows in both languages.
    auto row_of = [](const auto& table, std::string_view key) { return *table.index_of(key); };
    for (std::size_t i = 0; i < rr.size(); ++i) {
        // The source that owns a restriction row must sit at the same row in both source tables.
        // Each banned or restricted vertical must sit at the same row in both vertical tables,
        // listed in the same order.
        EXPECT_EQ(row_of(rs, rr.key(i)), row_of(es, er.key(i)));
        const auto a = rr[i].info, b = er[i].info;
        ASSERT_EQ(a.banned.size(), b.banned.size());
        ASSERT_EQ(a.restricted.size(), b.restricted.size());
        for (std::size_t j = 0; j < a.banned.size(); ++j) {
            EXPECT_EQ(row_of(rv, a.banned[j]), row_of(ev, b.banned[j]));
        }
        for (std::size_t j = 0; j < a.restricted.size(); ++j) {
            EXPECT_EQ(row_of(rv, a.restricted[j]), row_of(ev, b.restricted[j]));
        }
    }
    // English keys carry no Cyrillic; most Russian keys do, and where a key is shared
    // ("E-commerce", "Facebook Ads") both languages spell it the same.
    for (std::string_view key : ev.keys()) EXPECT_FALSE(has_cyrillic(key)) << key;
    for (std::string_view key : es.keys()) EXPECT_FALSE(has_cyrillic(key)) << key;
}

TEST(LanguageBuilds, PaymentModelTextsInOrder) {
    // The order matters because models_of feeds index m of the comparison; reordering would pair
    // different models.
    EXPECT_EQ(models_of(ru),
              (std::array<std::string_view, 4>{"CPC - За клики", "CPM - За показы", "CPL - За лиды",
                                               "CPA - За действие"}));
    EXPECT_EQ(models_of(en),
              (std::array<std::string_view, 4>{"CPC - Per click", "CPM - Per impressions",
                                               "CPL - Per lead", "CPA - Per action"}));
}

TEST(LanguageBuilds, ModerationWordsAndBreakdownLabels) {
    EXPECT_EQ(ru.breakdown.word_banned, "бан");
    EXPECT_EQ(ru.breakdown.word_restricted, "ограничение");
    EXPECT_EQ(ru.breakdown.word_ok, "ок");
    // The English words equal the status constants, which is why the English moderation entry ends
    // with the status code.
    EXPECT_EQ(en.breakdown.word_banned, engine::kBanned);
    EXPECT_EQ(en.breakdown.word_restricted, engine::kRestricted);
    EXPECT_EQ(en.breakdown.word_ok, engine::kOk);
    // The four labels correspond to breakdown entries 0 to 3: vertical, source, moderation,
    // financial.
    EXPECT_EQ(ru.breakdown.vertical, "Вертикаль");
    EXPECT_EQ(ru.breakdown.source, "Источник");
    EXPECT_EQ(ru.breakdown.moderation, "Модерация");
    EXPECT_EQ(ru.breakdown.financial, "Финансовый");
    EXPECT_EQ(en.breakdown.vertical, "Vertical");
    EXPECT_EQ(en.breakdown.source, "Source");
    EXPECT_EQ(en.breakdown.moderation, "Moderation");
    EXPECT_EQ(en.breakdown.financial, "Financial");
}

}  // namespace
