/*
 * Brings Windows paths to one spelling before comparing them. comparable_path strips the long-path
 * prefixes, turns '/' into '\', lets GetFullPathNameW make the path absolute and trims trailing
 * separators. same_windows_path compares two such forms with case ignored.
 */
#include "installer/sysops/win/path_compare.h"

#include <windows.h>

namespace varnel::win {

std::wstring comparable_path(const std::wstring& path) {
    std::wstring plain = path;
    // E.g. "\\?\UNC\srv\share" becomes "\\srv\share": the 8-character prefix is swapped for two
    // backslashes.
    if (plain.rfind(LR"(\\?\UNC\)", 0) == 0)
        plain = L"\\\\" + plain.substr(8);
    else if (plain.rfind(LR"(\\?\)", 0) == 0 || plain.rfind(LR"(\??\)", 0) == 0)
        plain = plain.substr(4);
    for (wchar_t& c : plain) {
        if (c == L'/') c = L'\\';
    }
    // GetFullPathNameW resolves "." and ".." parts and drops a trailing "\.".
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetFullPathNameW(plain.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        // When GetFullPathNameW fails, the prefix-stripped text is compared as it is.
        if (n == 0) {
            full = plain;
            break;
        }
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        // A buffer that is too small makes n the size needed, terminator included, so one resize
        // and a retry fit.
        full.resize(n);
    }
    while (full.size() > 3 && (full.back() == L'\\')) full.pop_back();
    return full;
}

bool same_windows_path(const std::wstring& a, const std::wstring& b) {
    const std::wstring ca = comparable_path(a);
    const std::wstring cb = comparable_path(b);
    // Ordinal with case ignored: the file system's own upper-case table, every alphabet.
    return CompareStringOrdinal(ca.c_str(), static_cast<int>(ca.size()), cb.c_str(),
                                static_cast<int>(cb.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace varnel::win
