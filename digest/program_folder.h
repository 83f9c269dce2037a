// The build tools' view of the program folder: its files and their bytes, read with the
// standard library (never shipped).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qor {

// Every regular file below `folder`, links left out, as paths relative to it with '/' between
// folders, sorted.
std::vector<std::string> files_below(const std::filesystem::path& folder);

// The whole content of the file; throws std::runtime_error naming it when it cannot be read.
std::string read_whole_file(const std::filesystem::path& path);

}  // namespace qor
