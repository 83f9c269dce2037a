#pragma once

// Number texts of the results panel, independent of the system locale: a point as decimal
// separator, correct rounding of the exact binary value with exact ties to even.

#include <QString>
#include <string_view>

// `value` in fixed-point notation with exactly `decimals` decimals ("-0.0" stays negative).
QString fixed_text(double value, int decimals);

// An amount of roubles as the profit cards and the details table show it: millions with one
// decimal and `million_suffix`; from 1,000 whole roubles grouped in threes with one blank;
// below that whole roubles; "₽" after the number. The thresholds apply to the unrounded
// magnitude. A zero amount reads "0₽" whatever the sign of the zero.
QString format_money(double value, std::string_view million_suffix);
