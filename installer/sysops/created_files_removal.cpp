/*
 * Deletes the files of a recorded list in reverse order. A path below the install folder is split
 * into parts and reached by handles opened from the install folder, one folder at a time, and only
 * a file entry at the end is removed; other paths are removed by path when they are regular files.
 * The install folder is opened at most once, on the first path below it; if that fails, such paths
 * take the by-path route. Every failure, exceptions included, is ignored per path.
 */
#include "installer/sysops/created_files_removal.h"

#include <memory>

namespace varnel {
namespace {

// The parts of `path` below `folder` ("" parts dropped), or nothing when it is not below it.
std::vector<std::string> parts_below(Platform& p, const std::string& folder,
                                     const std::string& path) {
    // Folder "C:\App" and path "C:\Apple\x" share the prefix, but the next character is no
    // separator, so the check below rejects it.
    if (folder.empty() || path.size() <= folder.size() ||
        path.compare(0, folder.size(), folder) != 0)
        return {};
    const bool folder_ends_in_separator = p.is_path_separator(folder.back());
    if (!folder_ends_in_separator && !p.is_path_separator(path[folder.size()])) return {};
    std::vector<std::string> parts;
    std::string part;
    // Doubled separators give empty parts, which are dropped; a path that is only the folder plus
    // separators yields no parts and takes the by-path route.
    for (std::size_t i = folder.size(); i < path.size(); ++i) {
        if (p.is_path_separator(path[i])) {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += path[i];
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

bool remove_below(FolderHandle& root, const std::vector<std::string>& parts) {
    std::unique_ptr<FolderHandle> below;
    FolderHandle* here = &root;
    // Each folder part is opened from the previous handle, which is released when replaced.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        std::string error;
        below = here->open_folder(parts[i], error);
        if (!below) return false;
        here = below.get();
    }
    std::string error;
    // Anything that is not a file entry is left in place.
    return here->entry_kind(parts.back()) == EntryKind::File &&
           here->remove_file(parts.back(), error);
}

}  // namespace

void remove_created_files(Platform& p, const std::vector<std::string>& files,
                          const std::string& install_dir) {
    std::unique_ptr<FolderHandle> folder;
    bool folder_tried = false;
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        try {
            const std::vector<std::string> parts = parts_below(p, install_dir, *it);
            if (!parts.empty()) {
                if (!folder_tried) {
                    std::string error;
                    folder = p.open_folder(install_dir, error);
                    folder_tried = true;
                }
                // When the install folder could not be opened, the path falls through to removal
                // by path.
                if (folder) {
                    remove_below(*folder, parts);
                    continue;
                }
            }
            std::string ignored;
            if (p.is_regular_file(*it)) p.remove_file(*it, ignored);
        } catch (...) {
            // One path's failure never keeps the others.
        }
    }
}

}  // namespace varnel
