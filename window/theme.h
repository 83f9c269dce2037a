#pragma once

// The dark theme of the drop-down lists. The window stores it on its top-level widget before
// it builds the form, and every list of that window takes it from there.

#include <QString>

// Name of the top-level widget's property that holds the style sheet of the lists.
inline constexpr const char* kDarkComboStyle = "Dark.TCombobox";

// Field, border (accent while focused), padding, arrow button and pop-up list colours.
QString dark_combobox_style();
