/*
 * Builds and splits paths as plain text with the platform's separators, and tests text for control
 * characters; the file system is never touched.
 */
#include "installer/sysops/path_join.h"

namespace varnel {

std::string join_path(const Platform& p, std::string_view left, std::string_view right) {
    if (left.empty()) return std::string(right);
    std::string out(left);
    // left is non-empty here, so back() is valid; "a/" and "b" give "a/b", not a doubled
    // separator.
    if (!p.is_path_separator(out.back())) out += p.path_separator();
    out += right;
    return out;
}

std::string join_path(const Platform& p, std::string_view first,
                      std::initializer_list<std::string_view> rest) {
    std::string out(first);
    for (std::string_view part : rest) out = join_path(p, out, part);
    return out;
}

std::string parent_folder(const Platform& p, std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        // Scans from the end: "a/b/c" gives "a/b", "/x" gives "".
        if (p.is_path_separator(path[i - 1])) return std::string(path.substr(0, i - 1));
    }
    return {};
}

bool has_control_character(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

}  // namespace varnel
