// Removing one directory entry on Windows without touching what a link points at.
#pragma once

#include <string>

namespace varnel::win {

// Removes a file, or a link itself: a link to a folder (or a junction) is removed as the
// folder entry it is, never what it points at. False on failure, with GetLastError() set.
bool remove_file_or_link(const std::wstring& path);

}  // namespace varnel::win
