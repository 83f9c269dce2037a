// The POSIX folder handle: a folder opened once with O_NOFOLLOW|O_DIRECTORY, every entry
// reached relative to its descriptor (openat, fstatat, unlinkat), no link followed.
#pragma once

#include <memory>
#include <string>

#include "installer/sysops/platform.h"

namespace varnel::posix {

// Opens the folder at `path`; a link in place of the folder itself is refused. nullptr with
// the system's description on failure.
std::unique_ptr<FolderHandle> open_folder_handle(const std::string& path, std::string& error);

}  // namespace varnel::posix
