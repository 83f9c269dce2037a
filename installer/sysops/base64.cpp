/*
 * Decodes Base64 in two passes: blanks are stripped first, then the rest is taken four symbols at
 * a time, their 6-bit values packed into a 24-bit value that gives up to three bytes.
 */
#include "installer/sysops/base64.h"

namespace varnel {
namespace {

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
    std::string symbols;
    symbols.reserve(text.size());
    for (char c : text) {
        if (!is_blank(c)) symbols += c;
    }
    // Unpadded input whose length is not a multiple of four is rejected.
    if (symbols.size() % 4 != 0) return std::nullopt;

    std::string out;
    out.reserve(symbols.size() / 4 * 3);
    for (std::size_t i = 0; i < symbols.size(); i += 4) {
        const bool last = i + 4 == symbols.size();
        int padding = 0;
        unsigned value = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = symbols[i + k];
            if (c == '=') {
                // Padding only at the end of the last group, at most two characters.
                if (!last || k < 2) return std::nullopt;
                ++padding;
                // A padding character counts as zero bits, so "QQ==" packs to 0x410000 and, with
                // two paddings, yields the single byte 0x41.
                value <<= 6;
                continue;
            }
            const int s = sextet(c);
            // A symbol after a padding character, as in "QQ=Q", is rejected.
            if (s < 0 || padding > 0) return std::nullopt;
            value = (value << 6) | static_cast<unsigned>(s);
        }
        out += static_cast<char>((value >> 16) & 0xFF);
        if (padding < 2) out += static_cast<char>((value >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(value & 0xFF);
    }
    return out;
}

}  // namespace varnel
