// Whole numbers inside texts: the payback ceiling for any double, and plain integers.

#include "engine/text_building.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

using engine::ceiling_text;

// Each row traces the ceiling: 0.158273 rounds up to 1, -1.5 up to -1, and every value in (-1, 0],
// -0.0 included, is written "0", never "-0". The literal -9007199254740993.0 is not representable
// as a double and becomes -9007199254740992 before the call.
TEST(CeilingText, SmallestWholeNumberNotLess) {
    struct Row {
        double value;
        const char* text;
    };
    const Row rows[] = {
        {0.158273, "1"},
        {0.16, "1"},
        {7.0, "7"},
        {6.0000001, "7"},
        {0.0, "0"},
        {-0.0, "0"},
        {-0.5, "0"},
        {-0.999999, "0"},
        {-1.0, "-1"},
        {-1.5, "-1"},
        {-2.5, "-2"},
        {1e-300, "1"},
        {-1e-300, "0"},
        {1e20, "100000000000000000000"},
        {-9007199254740993.0, "-9007199254740992"},
        {-6724873095247260.0, "-6724873095247260"},
    };
    for (const Row& row : rows) EXPECT_EQ(ceiling_text(row.value), row.text) << row.value;
}

// Large values are written with every digit of the double, not in exponent form: 1e308 prints the
// exact binary value nearest to it, and the lowest double has 309 digits plus the minus sign.
TEST(CeilingText, HugeValuesAreWrittenInFullWithoutOverflow) {
    EXPECT_EQ(ceiling_text(1e308),
              "100000000000000001097906362944045541740492309677311846336810682903157585404911491"
              "537163328978494688899061249669721172515611590283743140088328307009198146046031271"
              "664502933027185697489699588559043338384466165001178426897626212945177628091195786"
              "707458122783970171784415105291802893207873272974885715430223118336");
    const std::string lowest = ceiling_text(std::numeric_limits<double>::lowest());
    EXPECT_EQ(lowest.size(), 310u);
    EXPECT_EQ(lowest.substr(0, 12), "-17976931348");
    EXPECT_EQ(ceiling_text(9.3e18), "9300000000000000000");  // beyond a 64-bit integer
}

// Infinities and NaN have no whole number, so a word stands in their place, signed for negative
// infinity.
TEST(CeilingText, NonFiniteValuesGiveAWord) {
    EXPECT_EQ(ceiling_text(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(ceiling_text(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(ceiling_text(std::numeric_limits<double>::quiet_NaN()), "nan");
}

TEST(WholeNumberText, PlainDigitsWithMinus) {
    EXPECT_EQ(engine::whole_number_text(0), "0");
    EXPECT_EQ(engine::whole_number_text(10), "10");
    EXPECT_EQ(engine::whole_number_text(-3), "-3");
    // LLONG_MIN has no positive counterpart in long long, so this checks the one value whose
    // magnitude does not fit the type.
    EXPECT_EQ(engine::whole_number_text(LLONG_MIN), "-9223372036854775808");
}

// Empty pieces add nothing and an empty list gives an empty string; the multibyte guillemets pass
// through unchanged.
TEST(Concat, JoinsPiecesInOrder) {
    EXPECT_EQ(engine::concat({"a", "", "«b»", "c"}), "a«b»c");
    EXPECT_EQ(engine::concat({}), "");
}

}  // namespace
