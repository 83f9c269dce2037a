#include "window/number_format.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

std::string fixed_chars(double value, int decimals) {
    // A not-a-number carries a sign bit that means nothing (inf - inf gives one with it set);
    // it reads "nan", never "-nan".
    if (std::isnan(value)) value = std::fabs(value);
    // Wide enough for the largest double written out in full.
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "?";
    return std::string(buffer, end);
}

// Blanks between groups of three digits, counted from the right; a leading minus stays put.
std::string grouped(const std::string& digits) {
    const std::size_t first = (!digits.empty() && digits[0] == '-') ? 1 : 0;
    std::string out = digits.substr(0, first);
    const std::size_t count = digits.size() - first;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0 && (count - i) % 3 == 0) out += ' ';
        out += digits[first + i];
    }
    return out;
}

}  // namespace

QString fixed_text(double value, int decimals) {
    return QString::fromStdString(fixed_chars(value, decimals));
}

QString format_money(double value, std::string_view million_suffix) {
    // A profit of exactly zero can come out of the engine as -0.0 (for instance a negative
    // payout on no leads); it is no loss and must not read "-0".
    if (value == 0) value = 0.0;
    const double magnitude = std::fabs(value);
    std::string text;
    if (magnitude >= 1'000'000) {
        text = fixed_chars(value / 1'000'000, 1);
        text.append(million_suffix);
        return QString::fromStdString(text);
    }
    text = fixed_chars(value, 0);
    if (magnitude >= 1'000) text = grouped(text);
    return QString::fromStdString(text) + QStringLiteral("\u20bd");
}
