/*
 * Lists the regular files below a folder as sorted paths relative to it, with '/' between folders,
 * and reads a file whole, throwing when it cannot be opened.
 */
#include "digest/program_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qor {

std::vector<std::string> files_below(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Links are skipped even when they point at a regular file.
        if (entry.is_symlink() || !entry.is_regular_file()) continue;
        names.push_back(entry.path().lexically_relative(folder).generic_string());
    }
    // Sorted, so the order does not depend on how the file system walks the folder.
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_whole_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace qor
