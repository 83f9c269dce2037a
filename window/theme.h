#pragma once

// The dark theme of the drop-down lists. The window stores it on its top-level widget before
// it builds the form, and every list of that window takes it from there: the field's part when
// the list is made, the pop-up's part when the pop-up is first opened.

#include <QString>

// Names of the top-level widget's properties that hold the style sheets of the lists.
inline constexpr const char* kDarkComboStyle = "Dark.TCombobox";
inline constexpr const char* kDarkComboPopupStyle = "Dark.TCombobox.Popup";

// Field, border (accent while focused), padding and arrow button.
QString dark_combobox_style();
// The pop-up list's colours and slider, laid over the field's sheet.
QString dark_combobox_popup_style();
