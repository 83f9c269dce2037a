/*
 * Turns the uninstall script's text into the bytes written to disk and reads the started program
 * back out of a script's bytes. uninstall_script_text builds the exact two lines, and
 * to_utf16le_with_bom encodes them through next_code_point and put_unit. uninstall_script_program
 * decodes through from_utf16le_with_bom and put_utf8, or takes the raw bytes as UTF-8. It accepts
 * a program only when rebuilding the script for that program reproduces the whole text.
 */
#include "installer/sysops/uninstall_script.h"

#include <cstdint>

namespace varnel {
namespace {

// Decodes one UTF-8 sequence at `i`; nullopt on a malformed, overlong or surrogate one.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t cp = 0;
    // The lead byte sets how many continuation bytes follow and which of its own bits carry value.
    // 0xxxxxxx stands alone, 110xxxxx takes one, 1110xxxx two and 11110xxx three; any other lead,
    // such as a stray continuation byte, is rejected.
    if (lead < 0x80) {
        cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // `i + extra` is the index of the sequence's last byte, so it must be below the size; `i`
    // moves only on success.
    if (i + extra >= s.size()) return std::nullopt;  // the sequence is cut off
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Each length has a smallest value it may carry, so overlong forms fail: C0 80 decodes to 0,
    // below 0x80. Values past U+10FFFF and surrogate code points fail too.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += extra + 1;
    return cp;
}

// Low byte first, then high byte: little-endian order.
void put_unit(std::string& out, std::uint16_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

void put_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16LE after the mark FF FE, as UTF-8; nullopt for an odd length or a lone surrogate.
std::optional<std::string> from_utf16le_with_bom(std::string_view bytes) {
    if (!bytes.starts_with("\xFF\xFE") || bytes.size() % 2 != 0) return std::nullopt;
    std::string out;
    const auto unit = [&](std::size_t k) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[k]) |
                                     (static_cast<unsigned char>(bytes[k + 1]) << 8));
    };
    for (std::size_t k = 2; k < bytes.size(); k += 2) {
        const char16_t u = unit(k);
        // A high surrogate is paired with the next unit when both of that unit's bytes exist. D83D
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate in the last unit
        // drops to the next branch and fails.
        if (u >= 0xD800 && u <= 0xDBFF && k + 3 < bytes.size()) {
            const char16_t low = unit(k + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            put_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
            k += 2;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            return std::nullopt;
        } else {
            put_utf8(out, u);
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> uninstall_script_program(std::string_view bytes) {
    std::string text;
    if (auto decoded = from_utf16le_with_bom(bytes))
        text = std::move(*decoded);
    else
        text = bytes;
    // The program lies between the first opening text and the last closing text. When the closing
    // text comes before the opening one ends, nothing is returned; an empty program still goes on
    // to the full-text check.
    constexpr std::string_view kBefore = "shell.ShellExecute \"";
    constexpr std::string_view kAfter = "\", \"--uninstall\"";
    const auto start = text.find(kBefore);
    const auto end = text.rfind(kAfter);
    if (start == std::string::npos || end == std::string::npos || end < start + kBefore.size())
        return std::nullopt;
    // Inside the script's string literal a quote is doubled.
    std::string program;
    const std::string_view quoted(text.data() + start + kBefore.size(),
                                  end - start - kBefore.size());
    // Each quote must be followed by a second one, so `a""b` becomes `a"b`; a lone quote means the
    // text was not written by uninstall_script_text.
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        program += quoted[i];
        if (quoted[i] == '"') {
            if (i + 1 >= quoted.size() || quoted[i + 1] != '"') return std::nullopt;
            ++i;
        }
    }
    // The whole script must be exactly what the installer writes for that program.
    for (std::string_view verb : {"runas", "open"}) {
        if (text == uninstall_script_text(program, verb)) return program;
    }
    return std::nullopt;
}

std::string uninstall_script_text(std::string_view exe_path, std::string_view verb) {
    std::string quoted_exe;
    for (char c : exe_path) {
        quoted_exe += c;
        if (c == '"') quoted_exe += '"';  // a quote inside a script string literal is doubled
    }
    std::string text = "Set shell = CreateObject(\"Shell.Application\")\r\n";
    text += "shell.ShellExecute \"" + quoted_exe + "\", \"--uninstall\", \"\", \"";
    text += verb;
    text += "\", 1\r\n";
    return text;
}

std::optional<std::string> to_utf16le_with_bom(std::string_view utf8) {
    std::string out = "\xFF\xFE";
    // Two output bytes per input byte is always enough, since no UTF-8 byte yields more than two
    // UTF-16 bytes.
    out.reserve(2 + utf8.size() * 2);
    for (std::size_t i = 0; i < utf8.size();) {
        const auto cp = next_code_point(utf8, i);
        // Invalid UTF-8 gives nullopt, never partly encoded output.
        if (!cp) return std::nullopt;
        if (*cp < 0x10000) {
            put_unit(out, static_cast<std::uint16_t>(*cp));
        } else {
            // Above U+FFFF a surrogate pair is written: U+1F600 gives v = 0xF600, high D800 + 0x3D
            // = D83D and low DC00 + 0x200 = DE00.
            const char32_t v = *cp - 0x10000;
            put_unit(out, static_cast<std::uint16_t>(0xD800 + (v >> 10)));
            put_unit(out, static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return out;
}

}  // namespace varnel
