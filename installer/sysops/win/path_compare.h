// Comparing Windows paths as Windows does: letter case ignored in every alphabet (the file
// system's own upper-casing, not the ASCII one), '/' taken for '\', the "\\?\" prefix, "."
// parts and trailing separators making no difference.
#pragma once

#include <string>

namespace varnel::win {

// `path` in the form in which two spellings of one place are equal text: "\\?\" (and
// "\\?\UNC\") taken away, made absolute and cleaned by GetFullPathNameW, no trailing
// separator except a drive root's.
std::wstring comparable_path(const std::wstring& path);

// Whether the two paths name one place, compared as Windows compares file names.
bool same_windows_path(const std::wstring& a, const std::wstring& b);

}  // namespace varnel::win
