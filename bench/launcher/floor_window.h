#pragma once

// The floor of the analyzer's start-up: a window of the main window's size and background
// that draws the texts of its first frame (as shown_texts gives them) as plain labels, in the
// same places, fonts and colours, the fonts made by the window's own font code.

#include <QJsonArray>
#include <QString>

class QWidget;

// The window, not yet shown; `background` is the main window's ("#rrggbb").
QWidget* make_floor_window(const QJsonArray& texts, const QString& background);

// How many of `texts` the window's font code, asked as the entry records it, makes the very
// font of (the font itself or as font_for_text gives it for the entry's text).
int fonts_remade_exactly(const QJsonArray& texts);

// Reads the texts written by write_shown_texts; empty when the file is missing or broken.
QJsonArray read_shown_texts(const QString& path, QString* background);
// Writes the texts and the background of `window`; false when the file cannot be written.
bool write_shown_texts(const QWidget* window, const QString& path);
