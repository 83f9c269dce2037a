// What identifies a file or folder on Windows whatever name reached it: the volume's serial
// number and the file's index.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace varnel::win {

using FileIdentity = std::pair<DWORD, ULONGLONG>;

// The identity of what `handle` holds open.
std::optional<FileIdentity> identity_of(HANDLE handle);

// Opens `path` itself (a reparse point there not followed) with `access` and `share`;
// INVALID_HANDLE_VALUE on failure.
HANDLE open_entry(const std::wstring& path, DWORD access, DWORD share);

// The identity of what stands at `path` itself, a reparse point not followed; nullopt when
// nothing can be opened there, or a reparse point stands there and `refuse_reparse_point`.
std::optional<FileIdentity> identity_at(const std::wstring& path, bool refuse_reparse_point);

}  // namespace varnel::win
