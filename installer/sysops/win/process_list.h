// The running processes, ended by program file without ever ending our own.
#pragma once

#include <windows.h>

#include <string>

namespace varnel::win {

// Ends every process, never the calling one, whose image (asked of the process, through the
// handle that then ends it) is the file at `program_path` in the folder held open by
// `folder`: the same path as Windows compares paths, the same file, and its folder that very
// folder. Waits a little for each to be gone. Nothing is ended when no plain file stands
// there. False when the process list could not be taken.
bool end_processes_of_program(HANDLE folder, const std::wstring& program_path);

}  // namespace varnel::win
