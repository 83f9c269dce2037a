// The reference tables and the palette: content, order, lookups and invariants, per language.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "engine/engine.h"
#include "tests/engine/expected_tables.h"

namespace {

using engine::RESTRICTIONS;
using engine::SOURCES;
using engine::VERTICALS;

// One parameter of the suite: name becomes the test-name suffix and the printed value, texts is
// the engine text set the tables are built from, and russian picks which column of the expected
// rows, ru or en, the keys are compared with.
struct Language {
    const char* name;
    const EngineTexts* texts;
    bool russian;
};

// GoogleTest calls this to print a parameter in failure messages, so a failure shows "ru" or "en"
// rather than the raw bytes of the struct.
void PrintTo(const Language& language, std::ostream* os) { *os << language.name; }

class TablesTest : public ::testing::TestWithParam<Language> {
  protected:
    // Dereferenced without a check; both instantiated parameters point at a global text set.
    const EngineTexts& texts() const { return *GetParam().texts; }
    // The expected rows carry both languages side by side and the flag chooses the column, so one
    // table of numbers serves both runs; the overload below does the same for sources.
    std::string_view expected_key(const ExpectedVertical& row) const {
        return GetParam().russian ? row.ru : row.en;
    }
    std::string_view expected_key(const ExpectedSource& row) const {
        return GetParam().russian ? row.ru : row.en;
    }
};

// The size is asserted first so that indexing kExpectedVerticals in the loop cannot run past its
// end; SCOPED_TRACE(row + 1) labels failures with one-based row numbers, the same numbering the
// other tests use for rows.
TEST_P(TablesTest, VerticalsHoldThePublishedRowsInOrder) {
    const auto table = VERTICALS(texts());
    ASSERT_EQ(table.size(), kExpectedVerticals.size());
    for (std::size_t row = 0; row < table.size(); ++row) {
        SCOPED_TRACE(row + 1);
        const auto entry = table[row];
        EXPECT_EQ(entry.key, expected_key(kExpectedVerticals[row]));
        EXPECT_EQ(entry.info.base_vert_risk, kExpectedVerticals[row].base_vert_risk);
        EXPECT_EQ(entry.info.mod_cat, kExpectedVerticals[row].mod_cat);
    }
}

// Same pattern as the verticals test: size first, then key, multiplier and source risk row by row,
// all compared exactly.
TEST_P(TablesTest, SourcesHoldThePublishedRowsInOrder) {
    const auto table = SOURCES(texts());
    ASSERT_EQ(table.size(), kExpectedSources.size());
    for (std::size_t row = 0; row < table.size(); ++row) {
        SCOPED_TRACE(row + 1);
        const auto entry = table[row];
        EXPECT_EQ(entry.key, expected_key(kExpectedSources[row]));
        EXPECT_EQ(entry.info.src_mult, kExpectedSources[row].src_mult);
        EXPECT_EQ(entry.info.src_risk, kExpectedSources[row].src_risk);
    }
}

// The expected restriction rows name sources and verticals by one-based row number rather than by
// text, and those numbers are turned into keys of the language under test through the tables
// themselves, so this check also leans on VERTICALS and SOURCES being right.
TEST_P(TablesTest, RestrictionsHoldThePublishedRowsInTheirOwnOrder) {
    const auto table = RESTRICTIONS(texts());
    const auto verticals = VERTICALS(texts());
    const auto sources = SOURCES(texts());
    ASSERT_EQ(table.size(), kExpectedRestrictions.size());
    // Maps one-based vertical rows to keys, so row 1 reads key(0); the result is an ordered
    // vector, so the comparisons below also check the order inside each banned and restricted
    // list.
    auto keys_of = [&](const std::vector<int>& rows) {
        std::vector<std::string_view> keys;
        for (int row : rows) keys.push_back(verticals.key(row - 1));
        return keys;
    };
    for (std::size_t row = 0; row < table.size(); ++row) {
        SCOPED_TRACE(row + 1);
        const auto& expected = kExpectedRestrictions[row];
        const auto entry = table[row];
        EXPECT_EQ(entry.key, sources.key(expected.source_row - 1));
        EXPECT_EQ(entry.info.banned.to_vector(), keys_of(expected.banned));
        EXPECT_EQ(entry.info.restricted.to_vector(), keys_of(expected.restricted));
    }
}

// Checks properties that hold whatever the exact rows are: unique keys, a restriction table over
// the same sources as SOURCES, lists that name only known verticals, and the allowed ranges of
// every number.
TEST_P(TablesTest, InvariantsHold) {
    const auto verticals = VERTICALS(texts());
    const auto sources = SOURCES(texts());
    const auto restrictions = RESTRICTIONS(texts());

    const auto vertical_keys = verticals.keys();
    const std::set<std::string_view> vertical_set(vertical_keys.begin(), vertical_keys.end());
    // A set drops repeats, so 21 distinct keys in a table whose size is 21 (checked in the
    // missing-keys test) means no vertical key repeats; 25 below does the same for sources.
    EXPECT_EQ(vertical_set.size(), 21u) << "vertical keys are unique";

    const auto source_keys = sources.keys();
    const std::set<std::string_view> source_set(source_keys.begin(), source_keys.end());
    EXPECT_EQ(source_set.size(), 25u) << "source keys are unique";

    const auto restriction_keys = restrictions.keys();
    // Comparing as sets ignores order, while the next check fails if RESTRICTIONS ever lists its
    // rows in the same order as SOURCES.
    EXPECT_EQ(std::set<std::string_view>(restriction_keys.begin(), restriction_keys.end()),
              source_set)
        << "restrictions cover exactly the sources";
    EXPECT_NE(restriction_keys, source_keys) << "restrictions keep an order of their own";

    for (const auto& [source, lists] : restrictions) {
        SCOPED_TRACE(std::string(source));
        std::set<std::string_view> seen;
        // seen is shared by both lists of one row, so a vertical that is both banned and
        // restricted for a source fails on its second appearance, as does a repeat inside one
        // list.
        for (const auto& list : {lists.banned, lists.restricted}) {
            for (std::string_view vertical : list) {
                EXPECT_TRUE(vertical_set.count(vertical)) << vertical << " is a vertical key";
                EXPECT_TRUE(seen.insert(vertical).second) << vertical << " stands once in one row";
            }
        }
    }

    // Each comparison yields a bool that adds 0 or 1; 6 + 9 + 6 makes 21, the whole table, so a
    // vertical with any other category text would leave one of the counts short.
    int white = 0, grey = 0, black = 0;
    for (const auto& [key, info] : verticals) {
        EXPECT_GE(info.base_vert_risk, 2);
        EXPECT_LE(info.base_vert_risk, 9);
        white += info.mod_cat == "white";
        grey += info.mod_cat == "grey";
        black += info.mod_cat == "black";
    }
    EXPECT_EQ(white, 6);
    EXPECT_EQ(grey, 9);
    EXPECT_EQ(black, 6);

    // Sources must keep a multiplier within 0.65 to 1.25 and a risk within 1 to 6, both bounds
    // inclusive.
    for (const auto& [key, info] : sources) {
        EXPECT_GE(info.src_mult, 0.65);
        EXPECT_LE(info.src_mult, 1.25);
        EXPECT_GE(info.src_risk, 1);
        EXPECT_LE(info.src_risk, 6);
    }
}

// Lookups match keys exactly: the other language's name, a trailing space, different letter case
// and the empty string all miss. find reports the miss, while lookup answers with a default row:
// vertical risk 5 and grey, source multiplier 1.0 and risk 3, empty restriction lists.
TEST_P(TablesTest, MissingKeysGiveTheDefaultRowsAndAddNothing) {
    const auto verticals = VERTICALS(texts());
    const auto sources = SOURCES(texts());
    const auto restrictions = RESTRICTIONS(texts());
    // The other language's keys, a trailing blank, other letter case, the empty text.
    const std::string_view other_vertical = GetParam().russian ? "Gambling" : "Гемблинг";
    const std::string_view other_source =
        GetParam().russian ? "VKontakte (VK Ads)" : "ВКонтакте (VK Ads)";
    for (std::string_view key : {other_vertical, other_source, std::string_view("E-commerce "),
                                 std::string_view("e-commerce"), std::string_view("facebook ads"),
                                 std::string_view("Facebook Ads "), std::string_view("")}) {
        SCOPED_TRACE(std::string(key));
        EXPECT_FALSE(verticals.find(key));
        EXPECT_FALSE(sources.find(key));
        EXPECT_FALSE(restrictions.find(key));
        EXPECT_EQ(verticals.lookup(key).base_vert_risk, 5);
        EXPECT_EQ(verticals.lookup(key).mod_cat, "grey");
        EXPECT_EQ(sources.lookup(key).src_mult, 1.0);
        EXPECT_EQ(sources.lookup(key).src_risk, 3);
        EXPECT_TRUE(restrictions.lookup(key).banned.empty());
        EXPECT_TRUE(restrictions.lookup(key).restricted.empty());
        // verticals.key(15) is row 16, which Facebook Ads bans in the status test below; for an
        // unknown source the same vertical still reads "ok".
        EXPECT_EQ(engine::get_restriction_status(key, verticals.key(15), texts()), "ok");
    }
    // The tables are built again after the missed lookups and must still hold 21, 25 and 25 rows.
    EXPECT_EQ(VERTICALS(texts()).size(), 21u);
    EXPECT_EQ(SOURCES(texts()).size(), 25u);
    EXPECT_EQ(RESTRICTIONS(texts()).size(), 25u);
}

// The first key of each table is the same text in both languages, since both runs compare it with
// one literal.
TEST_P(TablesTest, FirstKeysAreTheFormsStartEntries) {
    EXPECT_EQ(VERTICALS(texts()).keys().front(), "E-commerce");
    EXPECT_EQ(SOURCES(texts()).keys().front(), "Facebook Ads");
}

// status takes one-based source and vertical rows, as the expected tables do, and turns them into
// keys of the language under test.
TEST_P(TablesTest, RestrictionStatusFollowsTheLists) {
    const auto v = VERTICALS(texts());
    const auto s = SOURCES(texts());
    auto status = [&](int source_row, int vertical_row) {
        return engine::get_restriction_status(s.key(source_row - 1), v.key(vertical_row - 1),
                                              texts());
    };
    EXPECT_EQ(status(1, 16), "banned");      // Facebook Ads, gambling
    EXPECT_EQ(status(1, 14), "restricted");  // Facebook Ads, bookmakers
    EXPECT_EQ(status(1, 1), "ok");
    // Weight loss and its aggressive form are different keys.
    EXPECT_EQ(status(3, 9), "restricted");  // TikTok
    EXPECT_EQ(status(3, 21), "ok");
    EXPECT_EQ(status(2, 21), "restricted");  // Google
    EXPECT_EQ(status(2, 9), "ok");
    // Sources that ban and restrict nothing: SEO, PopUnder, bought arbitrage.
    for (int source_row : {15, 14, 25}) {
        // All 21 verticals are tried, so any entry added to these sources' lists fails.
        for (int vertical_row = 1; vertical_row <= 21; ++vertical_row) {
            EXPECT_EQ(status(source_row, vertical_row), "ok") << source_row << "/" << vertical_row;
        }
    }
    // The adult networks ban only white verticals.
    for (int source_row : {23, 24}) {
        for (int vertical_row = 1; vertical_row <= 21; ++vertical_row) {
            // Only the direction "banned implies white" is checked; a white vertical that these
            // networks leave allowed still passes.
            const bool white = v[vertical_row - 1].info.mod_cat == "white";
            if (status(source_row, vertical_row) == "banned") {
                EXPECT_TRUE(white) << source_row << "/" << vertical_row;
            }
        }
    }
    // Vertical 3 is banned on the first adult network but allowed on the second, so the two rows
    // do not hold the same lists.
    EXPECT_EQ(status(23, 3), "banned");
    EXPECT_EQ(status(24, 3), "ok");
    // A vertical key of the other language is not in any list.
    EXPECT_EQ(engine::get_restriction_status(s.key(0), GetParam().russian ? "Gambling" : "Гемблинг",
                                             texts()),
              "ok");
}

// Runs every TEST_P above once per language; the lambda makes the test names end in ru and en,
// taken from Language::name.
INSTANTIATE_TEST_SUITE_P(BothLanguages, TablesTest,
                         ::testing::Values(Language{"ru", &ru_engine_texts, true},
                                           Language{"en", &en_engine_texts, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Checks the palette both through entries(), in order, and through named members; each colour must
// be '#' followed by six lowercase hex digits, so an uppercase digit fails the all_of check.
TEST(Palette, HoldsSeventeenColoursInOrder) {
    const auto entries = engine::C.entries();
    const std::vector<std::pair<std::string_view, std::string_view>> expected = {
        {"bg", "#0d0f1a"},       {"panel", "#13162b"},    {"card", "#181c35"},
        {"card2", "#1e2240"},    {"border", "#2a2f55"},   {"border2", "#363d6e"},
        {"accent", "#a855f7"},   {"accent2", "#06b6d4"},  {"green", "#22c55e"},
        {"yellow", "#eab308"},   {"red", "#ef4444"},      {"orange", "#f97316"},
        {"text", "#e2e8f0"},     {"text_dim", "#94a3b8"}, {"text_mute", "#475569"},
        {"input_bg", "#0f1221"}, {"select", "#312e81"},
    };
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].first);
        EXPECT_EQ(entries[i].colour, expected[i].second);
        const std::string_view colour = entries[i].colour;
        // Asserted rather than expected, so a short value stops the test before colour[0] is read.
        ASSERT_EQ(colour.size(), 7u);
        EXPECT_EQ(colour[0], '#');
        // The cast to unsigned char keeps std::isdigit defined for bytes above 127.
        EXPECT_TRUE(std::all_of(colour.begin() + 1, colour.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
        })) << colour;
    }
    // The named members must equal the first and seventh entries checked above.
    EXPECT_EQ(engine::C.accent, "#a855f7");
    EXPECT_EQ(engine::C.bg, "#0d0f1a");
}

}  // namespace
