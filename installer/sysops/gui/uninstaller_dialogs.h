// The uninstaller's window side: recognises the folder (uninstall_recognition.h), asks once,
// removes the installation (uninstall_removal.h) and shows one closing box with what was
// removed and what stayed (uninstall_summary.h). English, with the application icon. Needs a
// QApplication.
#pragma once

#include <vector>

#include "digest/digest.h"

namespace varnel {

// Runs the uninstaller for the running program. `shipped_files` are the files the build put
// beside the program, with their digests. First establishes that the program's folder is an
// installation (else one box says it is not, and nothing is removed); a folder this process
// may not change is handed to an elevated copy of the program (`elevated`: this is that copy),
// which this run waits for, or, when the rights are refused or there is no way to ask for
// them, one box says so. Returns the exit code: the elevated copy's when the work was handed
// over; 0 when the user said No or everything went; 1 when something could not be removed or
// read, or nothing could be done.
int run_uninstaller(const std::vector<qor::ShippedFile>& shipped_files, bool elevated);

}  // namespace varnel
