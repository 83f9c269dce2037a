#include "window/ui_fonts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QVariant>
#include <functional>

namespace {

constexpr const char* kSymbolsFamily = "Qor Symbols";
constexpr const char* kEmojiFamily = "Qor Emoji";

// Loads the window's symbol font `file` from the library's resources into the application's
// font database, once per process: both language builds carry it, and whichever asks first
// loads it.
void load_font_once(const char* file) {
    QCoreApplication* app = QCoreApplication::instance();
    const QByteArray loaded_key = QByteArray("qor_font_loaded:") + file;
    if (app != nullptr && app->property(loaded_key.constData()).toBool()) return;
    QFile font_file(QString::fromLatin1(file));
    if (font_file.open(QIODevice::ReadOnly)) {
        QFontDatabase::addApplicationFontFromData(font_file.readAll());
    }
    if (app != nullptr) app->setProperty(loaded_key.constData(), true);
}

void load_symbols_font() {
    static bool loaded_here = false;
    if (!loaded_here) load_font_once(":/qor_fonts/qor_symbols.ttf");
    loaded_here = true;
}

void load_emoji_font() {
    static bool loaded_here = false;
    if (!loaded_here) load_font_once(":/qor_fonts/qor_emoji.ttf");
    loaded_here = true;
}

// The answer for `key` in `store`, worked out once per process: kept here, and on the
// application object, which both language builds share.
QVariant remembered(const char* store, const QString& key,
                    const std::function<QVariant()>& work_out) {
    static QHash<QString, QVariant> here;
    const QString here_key = QLatin1String(store) + QLatin1Char('/') + key;
    if (auto it = here.constFind(here_key); it != here.constEnd()) return *it;

    QCoreApplication* app = QCoreApplication::instance();
    QVariantHash known = app != nullptr ? app->property(store).toHash() : QVariantHash();
    QVariant answer = known.value(key);
    if (!answer.isValid()) {
        answer = work_out();
        known.insert(key, answer);
        if (app != nullptr) app->setProperty(store, known);
    }
    here.insert(here_key, answer);
    return answer;
}

QString family_key(const QFont& font) {
    return font.family() + (font.bold() ? QStringLiteral("|bold") : QString());
}

// What a family turns into on this system: the family the system really uses for it, worked
// out once per process and family.
QString substitute_for(const QFont& font) {
    return remembered("qor_font_substitutes", family_key(font),
                      [&] {
                          // Looked up at the size and weight first asked for, so that the font
                          // engine loaded for the answer is one the window uses anyway.
                          return QVariant(QFontInfo(font).family());
                      })
        .toString();
}

bool same_line_metrics(const QFont& a, const QFont& b) {
    const QFontMetricsF ma(a), mb(b);
    return ma.ascent() == mb.ascent() && ma.descent() == mb.descent() &&
           ma.leading() == mb.leading() && ma.underlinePos() == mb.underlinePos() &&
           ma.lineWidth() == mb.lineWidth();
}

// Whether "Qor Symbols" has the line metrics of `real` (the substitute of `font`'s family), so
// that it may lead a list of families without changing a label's height or baseline. Only texts
// that ask for the emoji form of a sign need to know, so it is worked out when the first of
// them is shown, once per process and family.
bool symbols_match(const QFont& font, const QString& real) {
    return remembered(
               "qor_symbols_match", family_key(font),
               [&] {
                   QFont real_font(real, font.pointSize());
                   real_font.setBold(font.bold());
                   QFont symbols(QString::fromLatin1(kSymbolsFamily), font.pointSize());
                   symbols.setBold(font.bold());
                   return QVariant(real != font.family() &&
                                   QFontInfo(symbols).family() == QLatin1String(kSymbolsFamily) &&
                                   same_line_metrics(real_font, symbols));
               })
        .toBool();
}

}  // namespace

QFont ui_font(const char* family, int points, FontStyle style) {
    // Fonts are made once: the results panel asks for the same few on every recalculation.
    static QHash<QString, QFont> made;
    const QString key =
        QStringLiteral("%1|%2|%3").arg(QLatin1String(family)).arg(points).arg(int(style));
    if (auto it = made.constFind(key); it != made.constEnd()) return *it;
    // Both before the first font is resolved: a font added later empties Qt's font caches.
    load_symbols_font();
    load_emoji_font();
    const QString wanted = QString::fromLatin1(family);
    QFont font(wanted, points);
    if (style == FontStyle::bold) font.setBold(true);
    if (style == FontStyle::underline) font.setUnderline(true);

    // Letters and digits come from the family or, where the system lacks it (Segoe UI here),
    // its substitute, named in the list so that they stay in it. The symbols come from the
    // window's own small font, and the pictographs from its small colour font (the flags, the
    // chart and the signs, with the bitmaps and metrics of the system's colour-emoji font)
    // or, for any other, from that colour-emoji font itself: all named next, so that none is
    // looked for along the system's fallback chain, and the large colour-emoji font is not
    // even opened for the window's own pictographs.
    const QString real = substitute_for(font);
    QStringList families{wanted};
    if (!real.isEmpty() && real != wanted) families << real;
    families << QString::fromLatin1(kSymbolsFamily) << QString::fromLatin1(kEmojiFamily)
             << QStringLiteral("Noto Color Emoji");
    font.setFamilies(families);
    made.insert(key, font);
    return font;
}

namespace {

// `font` with its first family alone: what the system draws that family's letters in (its
// substitute where it lacks the family) with no list of further families. Qt resolves the
// system's fallback chain for a font at once when the font names further families, and only
// when a character is missing otherwise.
QFont first_family_alone(const QFont& font) {
    QFont alone = font;
    alone.setFamilies({font.families().value(0, font.family())});
    return alone;
}

// Whether `font`'s first family alone draws every character of `text`.
bool drawn_by_first_family(const QFont& font, const QString& text) {
    // Keyed by the font itself: its key text is built anew on every call.
    static QHash<QFont, QRawFont> faces;
    auto it = faces.constFind(font);
    if (it == faces.constEnd())
        it = faces.insert(font, QRawFont::fromFont(first_family_alone(font)));
    if (!it->isValid()) return false;
    for (const char32_t ucs4 : text.toUcs4())
        if (ucs4 >= 0x20 && !it->supportsCharacter(ucs4)) return false;
    return true;
}

// The list for a text that asks for the emoji form of a sign (see font_for_text).
QFont emoji_first_font(const QFont& font) {
    static QHash<QFont, QFont> made;
    if (auto it = made.constFind(font); it != made.constEnd()) return *it;
    load_emoji_font();
    QFont emoji_first = font;
    const QStringList families = font.families();
    const QFont wanted(families.value(0), font.pointSize(),
                       font.bold() ? QFont::Bold : QFont::Normal);
    const QString real = substitute_for(wanted);
    if (symbols_match(wanted, real)) {
        emoji_first.setFamilies({families.value(0), QString::fromLatin1(kSymbolsFamily),
                                 QString::fromLatin1(kEmojiFamily), real,
                                 QStringLiteral("Noto Color Emoji")});
    }
    made.insert(font, emoji_first);
    return emoji_first;
}

}  // namespace

QFont font_for_text(const QFont& font, const QString& text) {
    // U+FE0F asks for the emoji form of the sign before it (⚠️, ℹ️). The substitute has its
    // own monochrome warning and information signs and, standing first, would draw them, so
    // such a text takes a list led by the symbol font (which has the substitute's line
    // metrics, so the label keeps its height and baseline) and the colour pictographs, which
    // hold no letters, digits or blanks, before the substitute.
    if (text.contains(QChar(0xFE0F))) return emoji_first_font(font);
    // A text of letters, digits and signs that the first family (or its substitute) has is
    // drawn by it alone either way: it needs no list, whose fallbacks would be resolved for
    // nothing.
    if (font.families().size() > 1 && drawn_by_first_family(font, text))
        return first_family_alone(font);
    return font;
}
