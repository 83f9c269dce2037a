#include "window/theme.h"

#include "engine/palette.h"
#include "window/widget_kit.h"

using engine::C;

QString dark_combobox_style() {
    // %1 input_bg, %2 text, %3 border, %4 accent, %5 select, %6 card. The arrow button lies
    // inside the field's border, so one border (the accent ring while focused) goes round both
    // text and button.
    return QStringLiteral(
               "QComboBox { background: %1; color: %2; border: 1px solid %3; padding: 7px; "
               "combobox-popup: 0;"
               " selection-background-color: %5; selection-color: %2; }"
               "QComboBox:focus { border: 1px solid %4; }"
               "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right;"
               " width: 20px; background: %6; border-left: 1px solid %3; }"
               "QComboBox::down-arrow { image: none; width: 0px; height: 0px; }")
        .arg(qs(C.input_bg), qs(C.text), qs(C.border), qs(C.accent), qs(C.select), qs(C.card));
}

QString dark_combobox_popup_style() {
    // %1 input_bg, %2 text, %3 border, %4 select, %5 border2 (the list's slider).
    return QStringLiteral(
               "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3;"
               " outline: 0; selection-background-color: %4; selection-color: %2; }"
               "QComboBox QAbstractItemView QScrollBar:vertical { background: %1; width: 10px;"
               " border: none; }"
               "QComboBox QAbstractItemView QScrollBar::handle:vertical { background: %5;"
               " min-height: 20px; }"
               "QComboBox QAbstractItemView QScrollBar::add-line, QComboBox QAbstractItemView"
               " QScrollBar::sub-line { height: 0; border: none; background: none; }"
               "QComboBox QAbstractItemView QScrollBar::add-page, QComboBox QAbstractItemView"
               " QScrollBar::sub-page { background: none; }")
        .arg(qs(C.input_bg), qs(C.text), qs(C.border), qs(C.select), qs(C.border2));
}
