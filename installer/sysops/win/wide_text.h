// UTF-8 (the installer's own text) <-> UTF-16 (every Win32 "W" call) at the Windows boundary.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace varnel::win {

// Invalid sequences become U+FFFD instead of failing the whole conversion.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

// The system's description of a Win32 error code, without the trailing line break.
std::string system_error_text(DWORD code);

// Throws std::runtime_error with `what`, ": " and the system's description of `code` (never
// std::system_category's text, which is in the ANSI code page, not UTF-8).
[[noreturn]] void throw_system_error(const std::string& what, DWORD code);

}  // namespace varnel::win
