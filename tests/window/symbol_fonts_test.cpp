// The window's symbols and pictographs: drawn from the fonts its labels name first (its own
// symbol font, the colour-emoji fonts), in colour where the text asks for it, without changing
// the line metrics of the labels that carry them.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include "window/widget_kit.h"

namespace {

// The families whose glyphs draw `text` in `font`.
QStringList families_drawing(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QString family = run.rawFont().familyName();
        if (!families.contains(family)) families << family;
    }
    return families;
}

// `text` drawn in white on black at its natural size.
QImage drawn(const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 8, metrics.height() + 8, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(4, 4 + metrics.ascent(), text);
    return image;
}

int pixels_where(const QImage& image, bool (*test)(QColor)) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixelColor(x, y))) ++count;
    return count;
}

// The font the system draws a family's letters in, alone.
QFont substitute_alone(const char* family, int points, bool bold) {
    QFont asked(QString::fromLatin1(family), points);
    asked.setBold(bold);
    QFont alone(QFontInfo(asked).family(), points);
    alone.setBold(bold);
    return alone;
}

}  // namespace

TEST(SymbolFonts, LabelsKeepTheLineMetricsOfTheirText) {
    const QString emoji_text = QStringLiteral("\u26A0\uFE0F Вертикаль");
    for (const int points : {8, 9, 10, 12, 18, 22}) {
        for (const bool bold : {false, true}) {
            const QFont font =
                ui_font("Segoe UI", points, bold ? FontStyle::bold : FontStyle::normal);
            const QFontMetricsF text(substitute_alone("Segoe UI", points, bold));
            for (const QFont& ours : {font, font_for_text(font, emoji_text)}) {
                const QFontMetricsF metrics(ours);
                SCOPED_TRACE(std::to_string(points) + (bold ? " bold " : " ") +
                             ours.families().join(',').toStdString());
                EXPECT_EQ(metrics.ascent(), text.ascent());
                EXPECT_EQ(metrics.descent(), text.descent());
                EXPECT_EQ(metrics.leading(), text.leading());
                EXPECT_EQ(metrics.underlinePos(), text.underlinePos());
                EXPECT_EQ(metrics.horizontalAdvance(
                              QStringLiteral("Параметры анализа 1 400₽")),
                          text.horizontalAdvance(
                              QStringLiteral("Параметры анализа 1 400₽")));
            }
        }
    }
    // Georgia's substitute has other metrics: it keeps them too.
    const QFontMetricsF title(ui_font("Georgia", 20, FontStyle::bold));
    const QFontMetricsF serif(substitute_alone("Georgia", 20, true));
    EXPECT_EQ(title.ascent(), serif.ascent());
    EXPECT_EQ(title.descent(), serif.descent());
}

TEST(SymbolFonts, SymbolsComeFromTheFontsNamedFirstNotTheFallbackChain) {
    const QFont heading = ui_font("Segoe UI", 12, FontStyle::bold);
    const QString text_face = QFontInfo(substitute_alone("Segoe UI", 12, true)).family();
    const struct {
        const char* text;
        QStringList families;
    } cases[] = {
        {"🖩  Параметры анализа", {"Qor Symbols", text_face}},
        {"ⓘ  About", {"Qor Symbols", text_face}},
        {"⚠️ The vertical", {"Qor Emoji", text_face}},
        {"ℹ️ Вертикаль", {"Qor Emoji", text_face}},
        // The window's own pictographs come from its small colour font, not the large one.
        {"📈  Analysis results", {"Qor Emoji", text_face}},
        {"🇷🇺 Русский", {"Qor Emoji", text_face}},
        {"🇬🇧 English", {"Qor Emoji", text_face}},
        {"🚫 ЗАПРЕЩЕНО", {"Qor Emoji", text_face}},
        // Any other still comes from the system's colour-emoji font.
        {"🚀 Запуск", {"Noto Color Emoji", text_face}},
        // Without U+FE0F the sign keeps its text form, in the text's own face.
        {"Risk: critical (8/10) ⚠", {text_face}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        QStringList expected = c.families;
        QStringList found = families_drawing(text, font_for_text(heading, text));
        expected.sort();
        found.sort();
        EXPECT_EQ(found.join(", ").toStdString(), expected.join(", ").toStdString()) << c.text;
    }
    // Labels made by the kit choose that font themselves.
    const QString warning = QStringLiteral("\u26A0\uFE0F RESTRICTIONS: ");
    QLabel* label = make_label(nullptr, warning, "#ffffff", "#000000", heading);
    EXPECT_EQ(label->font(), font_for_text(heading, warning));
    EXPECT_NE(label->font(), heading);
    delete label;
}

TEST(SymbolFonts, OwnPictographsLookAsTheSystemsColourEmojiDrawsThem) {
    for (const auto& [points, style] :
         {std::pair{9, FontStyle::normal}, {12, FontStyle::bold}, {8, FontStyle::normal}}) {
        const QFont ours = ui_font("Segoe UI", points, style);
        QFont system = ours;
        QStringList families = ours.families();
        families.removeAll(QStringLiteral("Qor Emoji"));
        system.setFamilies(families);
        for (const char* text : {"🇷🇺 Русский", "🇬🇧 English", "📈  Analysis results", "🚫 BANNED"}) {
            const QString shown = QString::fromUtf8(text);
            ASSERT_TRUE(families_drawing(shown, system).contains("Noto Color Emoji")) << text;
            EXPECT_EQ(drawn(shown, ours), drawn(shown, system)) << text << " at " << points;
        }
    }
}

TEST(SymbolFonts, ATextTheFirstFamilyDrawsTakesItAloneAndLooksTheSame) {
    const QFont font = ui_font("Segoe UI", 9);
    const struct {
        const char* text;
        bool alone;
    } cases[] = {
        {"Модель оплаты: CPC - За клики 1 400₽", true},
        {"Payback: 0.2 days (≤1)", true},
        {"\nRecommendations:", true},  // the line feed is no character to draw
        {"ⓘ  About", false},           // from the window's symbol font
        {"🇬🇧 English", false},         // from its colour font
        {"🚀 Launch", false},           // from the system's colour-emoji font
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QFont chosen = font_for_text(font, text);
        EXPECT_EQ(chosen.families().size() == 1, c.alone) << c.text;
        EXPECT_EQ(chosen.families().value(0), "Segoe UI") << c.text;
        EXPECT_EQ(chosen.pointSize(), 9);
        EXPECT_EQ(drawn(text, chosen), drawn(text, font)) << c.text;
        const QFontMetricsF chosen_metrics(chosen), list_metrics(font);
        EXPECT_EQ(chosen_metrics.height(), list_metrics.height()) << c.text;
        EXPECT_EQ(chosen_metrics.ascent(), list_metrics.ascent()) << c.text;
    }
}

TEST(SymbolFonts, WarningAndInformationSignsAreInColour) {
    const QFont font = ui_font("Segoe UI", 9);
    // Drawn with a white pen: a monochrome glyph would give only greys.
    const QString warning_sign = QStringLiteral("\u26A0\uFE0F");
    const QImage warning = drawn(warning_sign, font_for_text(font, warning_sign));
    EXPECT_GT(
        pixels_where(warning,
                     [](QColor c) { return c.red() > 200 && c.green() > 140 && c.blue() < 90; }),
        10)
        << "no yellow in the warning sign";
    const QString information_sign = QStringLiteral("\u2139\uFE0F");
    const QImage information = drawn(information_sign, font_for_text(font, information_sign));
    EXPECT_GT(pixels_where(information,
                           [](QColor c) { return c.blue() - c.red() > 40 && c.saturation() > 60; }),
              10)
        << "no blue in the information sign";
}

TEST(SymbolFonts, CalculatorIsAClearSymbolAtTheHeadingsSize) {
    const QImage image = drawn(QStringLiteral("🖩"), ui_font("Segoe UI", 12, FontStyle::bold));
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() > 128) ink |= QRect(x, y, 1, 1);
    // As tall as a capital letter at least, and drawn in the pen's colour (no colour glyph).
    EXPECT_GE(ink.height(), 12);
    EXPECT_GE(ink.width(), 10);
    EXPECT_EQ(pixels_where(image, [](QColor c) { return c.saturation() > 60; }), 0);
    // Display and keys are cut out of the body: a good part of it is not the pen's white.
    int dark = 0;
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x)
            if (image.pixelColor(x, y).lightness() < 180) ++dark;
    EXPECT_GT(dark, ink.width() * ink.height() / 4);
}

TEST(SymbolFonts, EachFamilysSubstituteIsLookedUpOncePerProcess) {
    ui_font("Segoe UI", 9);
    ui_font("Segoe UI", 10);
    // Kept on the application object, which both language builds share.
    const QVariantHash known =
        QCoreApplication::instance()->property("qor_font_substitutes").toHash();
    ASSERT_TRUE(known.contains(QStringLiteral("Segoe UI"))) << known.keys().join(',').toStdString();
    EXPECT_EQ(known.value(QStringLiteral("Segoe UI")).toString(),
              QFontInfo(substitute_alone("Segoe UI", 9, false)).family());
    EXPECT_TRUE(QCoreApplication::instance()
                    ->property("qor_font_loaded::/qor_fonts/qor_symbols.ttf")
                    .toBool());
}
