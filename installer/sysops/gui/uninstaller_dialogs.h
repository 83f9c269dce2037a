// The uninstaller's window side: asks once, removes the installation (uninstall_removal.h)
// and shows one closing box with what was removed and what stayed. English, with the
// application icon. Needs a QApplication.
#pragma once

#include <string>
#include <vector>

namespace varnel {

// Runs the uninstaller for the running program. `payload_files` are the program's files as
// shipped, relative to its folder. Returns the exit code: 0 when the user said No or
// everything went, 1 when something could not be removed.
int run_uninstaller(const std::vector<std::string>& payload_files);

}  // namespace varnel
