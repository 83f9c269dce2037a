// What stands in a folder, as Win32 lists it, and the running program's own path: shared by the
// platform and its folder handles.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "installer/sysops/platform.h"

namespace varnel::win {

// What a path's attributes say stands there; a reparse point (link, junction) is a link.
EntryKind kind_of_attributes(DWORD attributes);

// The folder's entries ("." and ".." left out) with their kinds, a link as a link; throws with
// the system's text when the folder cannot be listed. An empty drive root lists nothing.
std::vector<DirectoryEntry> list_folder(const std::string& path);

// The full path of the running program's own file; throws with the system's text on failure.
std::wstring own_program_path();

}  // namespace varnel::win
