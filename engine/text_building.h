#pragma once

// Small helpers for the engine's message texts.

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// The pieces joined in order, with one allocation.
std::string concat(std::initializer_list<std::string_view> pieces);

// A whole number in plain decimal digits, '-' when negative, no grouping or padding.
std::string whole_number_text(long long value);

// The smallest whole number not less than `value`, as whole_number_text writes it. Any finite
// double works, however large (the result is exact, never overflows); a value in (-1, 0]
// gives "0", never "-0". Non-finite values give "inf", "-inf" or "nan".
std::string ceiling_text(double value);

}  // namespace engine
