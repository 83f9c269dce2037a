// The running processes: found by image name, or ended by program file without ever ending
// our own.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace varnel::win {

// Ids of the running processes whose image name equals `image_name` (ignoring letter case,
// as Windows compares file names), leaving out the calling process.
std::vector<DWORD> processes_named(const std::wstring& image_name);

// Ends every process, never the calling one, whose image (asked of the process, through the
// handle that then ends it) is the file at `program_path` in the folder held open by
// `folder`: the same path as Windows compares paths, the same file, and its folder that very
// folder. Waits a little for each to be gone. Nothing is ended when no plain file stands
// there. False when the process list could not be taken.
bool end_processes_in_folder(HANDLE folder, const std::wstring& program_path);

}  // namespace varnel::win
