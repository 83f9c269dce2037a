// The Windows folder handle: the folder held open (without sharing deletion, so it cannot be
// renamed, removed or replaced while it is held), a reparse point in its place refused, and
// every entry looked at without following a reparse point.
#pragma once

#include <memory>
#include <string>

#include "installer/sysops/platform.h"

namespace varnel::win {

// Opens the folder at `path`; a reparse point (link, junction) in its place is refused.
// nullptr with the reason on failure.
std::unique_ptr<FolderHandle> open_folder_handle(const std::string& path, std::string& error);

}  // namespace varnel::win
