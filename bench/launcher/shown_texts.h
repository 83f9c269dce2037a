#pragma once

// The texts a window shows in its first frame, with their fonts and colours, taken from the
// window itself: what the floor window (floor_window.h) draws again as plain labels.

#include <QJsonArray>

class QWidget;

// One entry per widget of `window` that is painted (its visible region is not empty) and shows
// a text: labels, entry fields, buttons, the current entry of drop-down lists and any widget
// with a "text" property. Each entry holds the text, the font as the window's own font code
// asked for it (first family, points, style), the text and background colours and the
// widget's place in `window`.
QJsonArray shown_texts(const QWidget* window);
