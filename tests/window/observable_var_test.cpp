/*
 * Covers the text-to-number parsers and ObservableVar with its widget bindings. parse_double takes
 * plain decimal or exponent notation with surrounding whitespace, whatever the locale, and refuses
 * infinities, not-a-number, commas and overflow. parse_whole cuts toward zero and must fit a
 * 64-bit integer. ObservableVar calls its write listeners on every set. The line-edit and combo
 * bindings copy user edits into the variable and show program writes in the widget.
 */
#include "window/observable_var.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <clocale>
#include <cmath>
#include <string>

TEST(ParseDouble, AcceptsPlainDecimalNotation) {
    const std::pair<const char*, double> cases[] = {
        {"5", 5.0},    {"5.5", 5.5},      {"-3", -3.0},   {"0", 0.0},
        {".5", 0.5},   {"5.", 5.0},       {" 7 ", 7.0},   {"+2.5", 2.5},
        {"1e3", 1000}, {"1.5E-2", 0.015}, {"\t12\n", 12}, {"-0.25", -0.25}};
    for (const auto& [text, value] : cases) {
        const auto parsed = parse_double(QString::fromUtf8(text));
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_DOUBLE_EQ(*parsed, value) << text;
    }
}

// "1e400" overflows a double, so it is refused just like text that is no number at all.
TEST(ParseDouble, RejectsWhatIsNoNumber) {
    for (const char* text : {"", " ", "abc", "5,5", "5.5.5", "5 5", "5x", "x5", "inf", "-inf",
                             "nan", "infinity", "1e400", "+-5", "++5", "+", "-", "0x10", "٥"}) {
        EXPECT_FALSE(parse_double(QString::fromUtf8(text)).has_value()) << text;
    }
}

TEST(ParseDouble, IgnoresTheSystemLocale) {
    // A Russian locale uses a comma as decimal separator; the form must not follow it.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // setlocale returns null when the system lacks this locale; the test then checks only Qt's
    // default locale, and resets the C locale only if it was changed.
    const char* c_locale = std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
    EXPECT_EQ(parse_double(u"5.5"), 5.5);
    EXPECT_FALSE(parse_double(u"5,5").has_value());
    if (c_locale) std::setlocale(LC_NUMERIC, "C");
    // Restoring the earlier default keeps the Russian locale from leaking into later tests.
    QLocale::setDefault(before);
}

// Underflow yields a zero that carries the written sign. For example, "0.<400 zeros>9e+20" is
// 9e-381, still far below the smallest subnormal double of about 4.9e-324.
TEST(ParseDouble, ANumberTooSmallForADoubleIsZeroOfItsSign) {
    const std::string zeros(400, '0');
    const std::string cases[] = {
        "0." + zeros + "1",    "-0." + zeros + "1",         "1e-400",
        "-2.5E-999",           "0.0e-99999999999999999999", "0." + zeros + "9e+20",
        "  +0." + zeros + "7 "};
    // One expected sign per case, matched by index to the strings above.
    const bool negative[] = {false, true, false, true, false, false, false};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto parsed = parse_double(QString::fromStdString(cases[i]));
        ASSERT_TRUE(parsed.has_value()) << cases[i];
        EXPECT_EQ(*parsed, 0.0) << cases[i];
        EXPECT_EQ(std::signbit(*parsed), negative[i]) << cases[i];
    }
    // Too large is still no number, however it is written.
    for (const std::string& text :
         {"1" + zeros, "-1" + zeros + ".5", std::string("1e400"), std::string("0.001e+99999")}) {
        EXPECT_FALSE(parse_double(QString::fromStdString(text)).has_value()) << text;
    }
}

// 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so this case requires integer
// precision beyond a double's.
TEST(ParseWhole, CutsDecimalsTowardZero) {
    const std::pair<const char*, std::int64_t> cases[] = {
        {"700", 700},
        {"7.9", 7},
        {"-7.9", -7},
        {"-3", -3},
        {"0.99", 0},
        {"1e3", 1000},
        {" 12 ", 12},
        {"+4", 4},
        {"-0.5", 0},
        {"9007199254740993", 9007199254740993},
        // The 64-bit ends, exactly, also with a fraction to cut.
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775807.9", INT64_MAX},
        {"-9223372036854775808.9", INT64_MIN},
        {".5", 0},
        {"-.5", 0}};
    for (const auto& [text, value] : cases) {
        const auto parsed = parse_whole(QString::fromUtf8(text));
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(*parsed, value) << text;
    }
}

// 1e19 already exceeds INT64_MAX (about 9.22e18), so it is refused along with every larger value.
TEST(ParseWhole, RejectsWhatIsNoWholeNumber) {
    for (const char* text : {"", "abc", "7,9", "1e19", "-1e19", "9223372036854775808", "nan",
                             // one past either 64-bit end, as digits and as a decimal
                             "-9223372036854775809", "-9223372036854775809.5",
                             "9223372036854775808.5", "-99999999999999999999999"}) {
        EXPECT_FALSE(parse_whole(QString::fromUtf8(text)).has_value()) << text;
    }
}

TEST(ObservableVar, NotifiesEveryWriteAlsoOfAnUnchangedValue) {
    ObservableVar var(QStringLiteral("5"));
    QStringList seen;
    // The listener reads var.get(), so it sees the value already stored. The first "5" shows that
    // writing an unchanged value still notifies.
    var.add_write_listener([&] { seen << var.get(); });
    var.set(QStringLiteral("5"));
    var.set(QStringLiteral("6"));
    var.set(QStringLiteral("6"));
    EXPECT_EQ(seen, (QStringList{"5", "6", "6"}));
}

TEST(ObservableVar, LineEditWritesEveryKeystrokeAndShowsProgramWrites) {
    ObservableVar var(QStringLiteral("5"));
    QLineEdit edit;
    bind_line_edit(&edit, &var);
    EXPECT_EQ(edit.text(), "5");
    int writes = 0;
    var.add_write_listener([&] { ++writes; });

    edit.setFocus();
    // end(false) puts the cursor after "5" without selecting, so the two keystrokes append to give
    // "512", with one write each.
    edit.end(false);
    QTest::keyClicks(&edit, "12");
    EXPECT_EQ(var.get(), "512");
    EXPECT_EQ(writes, 2);

    var.set(QStringLiteral("abc"));  // the program's write shows in the field, no echo write
    EXPECT_EQ(edit.text(), "abc");
    EXPECT_EQ(writes, 3);

    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(var.get(), "ab");
    EXPECT_EQ(writes, 4);
}

TEST(ObservableVar, ComboWritesEveryPickAlsoOfTheShownEntry) {
    ObservableVar var(QStringLiteral("b"));
    QComboBox combo;
    combo.addItems({"a", "b", "c"});
    bind_combo(&combo, &var);
    EXPECT_EQ(combo.currentText(), "b");
    int writes = 0;
    var.add_write_listener([&] { ++writes; });

    // activated is emitted directly, as a user pick would emit it, so picking the entry already
    // shown still writes once.
    emit combo.activated(1);  // the entry already shown
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(var.get(), "b");
    emit combo.activated(2);
    EXPECT_EQ(var.get(), "c");
    EXPECT_EQ(writes, 2);

    // A program write moves the combo to the entry with that text.
    var.set(QStringLiteral("a"));
    EXPECT_EQ(combo.currentText(), "a");
}

TEST(ObservableVar, WidgetGoneBeforeTheVariableIsNoProblem) {
    ObservableVar var(QStringLiteral("1"));
    {
        // The field is destroyed at the end of this block, before var is written again.
        QLineEdit edit;
        bind_line_edit(&edit, &var);
    }
    var.set(QStringLiteral("2"));  // the field's listener finds no field and does nothing
    EXPECT_EQ(var.get(), "2");
}
