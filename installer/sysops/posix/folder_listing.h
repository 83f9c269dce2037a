// Listing a folder on POSIX systems, with each entry's kind.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "installer/sysops/platform.h"

namespace varnel::posix {

// The kind of entry a stat mode describes (an lstat's mode tells a link as Link).
EntryKind kind_of_mode(mode_t mode);

// The entries of the folder in the order the system lists them, "." and ".." left out; the
// kinds come with the listing where the file system gives them (a link is Link). Throws
// std::system_error naming the folder when it cannot be read.
std::vector<DirectoryEntry> list_folder(const std::string& path);

}  // namespace varnel::posix
