/*
 * Converts text between UTF-8 and UTF-16 and turns Win32 error codes into readable UTF-8 text.
 * Each conversion asks the system for the output length first, then converts into a string of
 * exactly that size. Because the input length is passed explicitly, no terminating null is read or
 * written.
 */
#include "installer/sysops/win/wide_text.h"

#include <stdexcept>

namespace varnel::win {

std::wstring to_wide(std::string_view utf8) {
    // An empty input returns empty without calling the system; the same holds in to_utf8.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
    return out;
}

std::string to_utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

std::string system_error_text(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text, which LocalFree releases;
    // n counts characters without the terminating null.
    std::wstring text = n != 0 && buffer != nullptr ? std::wstring(buffer, n) : std::wstring();
    if (buffer != nullptr) LocalFree(buffer);
    // System messages end in a line break, for example "Access is denied." followed by CR LF,
    // which is trimmed here.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    // A code with no system text still yields something to show, such as "Windows error 5".
    if (text.empty()) return "Windows error " + std::to_string(code);
    return to_utf8(text);
}

void throw_system_error(const std::string& what, DWORD code) {
    throw std::runtime_error(what + ": " + system_error_text(code));
}

}  // namespace varnel::win
