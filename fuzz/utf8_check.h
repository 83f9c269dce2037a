/*
 * Walks the bytes once: each lead byte's high bits give the number of continuation bytes, whose
 * low six bits are gathered into the code point, which is then checked against the smallest value
 * its length may hold and against the surrogate and Unicode limits.
 */
#pragma once

// Strict UTF-8 validation for the fuzz targets' checks: no overlong forms, no surrogates,
// nothing above U+10FFFF.

#include <string_view>

inline bool is_valid_utf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p++;
        if (lead < 0x80) continue;
        int more = 0;
        char32_t code = 0;
        char32_t smallest = 0;
        if ((lead & 0xE0) == 0xC0) {
            more = 1, code = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2, code = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3, code = lead & 0x07, smallest = 0x10000;
        } else {
            // Continuation bytes (0x80 to 0xBF) met as lead bytes, and bytes from 0xF8 up, end
            // here.
            return false;
        }
        if (end - p < more) return false;
        for (int i = 0; i < more; ++i) {
            if ((*p & 0xC0) != 0x80) return false;
            code = (code << 6) | (*p++ & 0x3F);
        }
        // The overlong E0 80 80 decodes to 0, below 0x800, and fails.
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    }
    return true;
}
