#include "engine/text_building.h"

#include <charconv>
#include <cmath>

namespace engine {

std::string concat(std::initializer_list<std::string_view> pieces) {
    std::size_t length = 0;
    for (std::string_view piece : pieces) length += piece.size();
    std::string text;
    text.reserve(length);
    for (std::string_view piece : pieces) text.append(piece);
    return text;
}

std::string whole_number_text(long long value) { return std::to_string(value); }

std::string ceiling_text(double value) {
    // Adding +0.0 turns the -0.0 that ceil gives for (-1, 0] into +0.0.
    const double ceiling = std::ceil(value) + 0.0;
    // A whole-valued double printed with no decimals is exact: up to 309 digits and a sign.
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, ceiling, std::chars_format::fixed, 0);
    if (error != std::errc{}) return {};  // cannot happen with this buffer size
    return std::string(buffer, end);
}

}  // namespace engine
