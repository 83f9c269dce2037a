#pragma once

// The window's fonts: families missing on this system fall back sensibly, and the window's
// symbols and pictographs come from its own small fonts.

#include <QFont>
#include <QString>

enum class FontStyle { normal, bold, underline };

// `family` at `points` points. Families missing on this system (Segoe UI, Georgia, Courier
// New) fall back to what the system substitutes for them, looked up once per process. The
// window's symbols (circled i, calculator) come from a small font of its own, pictographs
// (chart, flags, no-entry sign) from the colour-emoji font, both named in the font so that
// neither is looked for along the system's fallback chain.
QFont ui_font(const char* family, int points, FontStyle style = FontStyle::normal);

// `font` for a label showing `text`: where the text asks for the emoji form of a sign (⚠️,
// ℹ️, with U+FE0F), one that draws those signs in colour with unchanged line metrics; where the
// first family (or what the system draws for it) has every character, that family alone,
// which draws the text the same at less cost; otherwise `font` itself. The labels of widget_kit.h
// apply it themselves.
QFont font_for_text(const QFont& font, const QString& text);
