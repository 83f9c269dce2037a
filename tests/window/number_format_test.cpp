/*
 * Checks format_money and fixed_text against fixed tables of amounts. format_money rounds halves
 * to even and groups thousands with a space below one million. At one million it switches to one
 * decimal plus a suffix that the caller passes in. fixed_text writes a fixed number of decimals.
 * Both keep the sign of an infinity but never of a not-a-number, and format_money prints a true
 * negative zero as plain zero.
 */
#include "window/number_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char* const kCyrillicMillion = "\u041c\u20bd";
const char* const kLatinMillion = "M\u20bd";

}  // namespace

TEST(FormatMoney, TableOfAmounts) {
    // Ties go to even: 2.5 gives 2₽ and 1250000 gives 1.2М₽. The million form is chosen on the
    // unrounded amount, so 999999.96 stays in grouped form and reads 1 000 000₽. A negative amount
    // that rounds to zero keeps its minus, as -0.4 gives -0₽.
    const std::pair<double, const char*> cases[] = {
        {0, "0₽"},
        {0.5, "0₽"},
        {1.5, "2₽"},
        {2.5, "2₽"},
        {-0.4, "-0₽"},
        {999.4, "999₽"},
        {999.6, "1000₽"},
        {1000, "1 000₽"},
        {-1500, "-1 500₽"},
        {20650.0, "20 650₽"},
        {619500.0, "619 500₽"},
        {999999.96, "1 000 000₽"},
        {1000000, "1.0М₽"},
        {1050000, "1.1М₽"},
        {1250000, "1.2М₽"},
        {12345678, "12.3М₽"},
        {-2500000, "-2.5М₽"},
        {24325, "24 325₽"},
        {729750, "729 750₽"},
        {-999999.5, "-1 000 000₽"},
        {123456789012.0, "123456.8М₽"},
    };
    for (const auto& [amount, text] : cases) {
        EXPECT_EQ(format_money(amount, kCyrillicMillion), QString::fromUtf8(text)) << amount;
    }
}

// The suffix is whatever the caller passes. The two suffixes differ only in their first character,
// which is checked by code point at index 3, right after "1.0".
TEST(FormatMoney, MillionSuffixDiffersByBuild) {
    const QString russian = format_money(1000000, kCyrillicMillion);
    const QString english = format_money(1000000, kLatinMillion);
    EXPECT_EQ(russian, "1.0\u041c\u20bd");
    EXPECT_EQ(english, "1.0M\u20bd");
    EXPECT_EQ(russian.at(3).unicode(), 0x041C);
    EXPECT_EQ(english.at(3).unicode(), 0x004D);
}

TEST(FormatMoney, NegativeZeroIsPlainZero) {
    EXPECT_EQ(format_money(-0.0, kCyrillicMillion), "0₽");
    EXPECT_EQ(format_money(-0.0 * 30, kLatinMillion), "0₽");
}

TEST(FormatMoney, NonFiniteAmountsStillGiveAText) {
    EXPECT_FALSE(format_money(INFINITY, kCyrillicMillion).isEmpty());
    EXPECT_FALSE(format_money(NAN, kCyrillicMillion).isEmpty());
    EXPECT_FALSE(format_money(1e300, kCyrillicMillion).isEmpty());
}

TEST(FormatMoney, NotANumberIsWrittenWithoutASign) {
    // inf - inf gives a not-a-number with its sign bit set, as huge prices and payouts do.
    const double volatile huge = 1e308;
    const double signed_nan = (huge * 10) - (huge * 10);
    ASSERT_TRUE(std::isnan(signed_nan));
    for (const double value : {signed_nan, std::copysign(NAN, -1.0), std::copysign(NAN, 1.0)}) {
        EXPECT_EQ(format_money(value, kCyrillicMillion), "nan₽");
        EXPECT_EQ(format_money(value, kLatinMillion), "nan₽");
        EXPECT_EQ(fixed_text(value, 1), "nan");
        EXPECT_EQ(fixed_text(value, 0), "nan");
    }
    // Infinities keep their sign: that one means something.
    EXPECT_EQ(fixed_text(-INFINITY, 1), "-inf");
}

// 40.25 is exact in binary, so it is a true tie and goes to the even 40.2. 998.96 carries up into
// the next unit as 999.0.
TEST(FixedText, RoundsTheExactBinaryValueTiesToEven) {
    EXPECT_EQ(fixed_text(40.25, 1), "40.2");
    EXPECT_EQ(fixed_text(20.125, 1), "20.1");
    EXPECT_EQ(fixed_text(0.15, 1), "0.1");  // the double nearest 0.15 lies below it
    EXPECT_EQ(fixed_text(0.35, 1), "0.3");  // likewise below
    EXPECT_EQ(fixed_text(631.8181818, 1), "631.8");
    EXPECT_EQ(fixed_text(0, 1), "0.0");
    EXPECT_EQ(fixed_text(-0.04, 1), "-0.0");
    EXPECT_EQ(fixed_text(998.96, 1), "999.0");
}
