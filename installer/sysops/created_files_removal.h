// The removal of what a failed installation made: the files it recorded, last recorded first.
// Those inside the installation folder are reached from the folder opened once, one part at a
// time, so that a folder path near the system's limit (where the full path of a file in it is
// too long to name) loses nothing of what was made. Free of Qt.
#pragma once

#include <string>
#include <vector>

#include "installer/sysops/platform.h"

namespace varnel {

// Removes each regular file of `files` (full paths), from the last to the first; a link, a
// folder or a missing path is skipped, and so is a file that cannot be removed. Paths below
// `install_dir` go through the folder's handle; others by their path.
void remove_created_files(Platform& p, const std::vector<std::string>& files,
                          const std::string& install_dir);

}  // namespace varnel
