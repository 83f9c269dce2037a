/*
 * Keeps one process-wide set of paths of files being written under a temporary name, guarded by a
 * mutex that is never destroyed. Writers take the lock from hold_unfinished_files and note or
 * forget paths while holding it. The final cleanup deletes every listed path and keeps the lock
 * for good. Separately, leftovers of earlier runs are recognised by name pattern and removed from
 * each folder that holds the product's files, with own_installation_files giving those file names.
 */
#include "installer/sysops/unfinished_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

namespace varnel {
namespace {

// Never destroyed: the list is removed from exit handlers and from a thread that may still run
// while the process exits.
std::mutex& list_mutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::set<std::string>& unfinished() {
    static auto* paths = new std::set<std::string>;
    return *paths;
}

}  // namespace

std::unique_lock<std::mutex> hold_unfinished_files() {
    return std::unique_lock<std::mutex>(list_mutex());
}

// These two calls do not lock by themselves, so the caller must already hold the lock. Noting a
// path twice keeps one entry, and forgetting an unknown path does nothing.
void note_unfinished_file(const std::string& path) { unfinished().insert(path); }

void forget_unfinished_file(const std::string& path) { unfinished().erase(path); }

void remove_unfinished_files_for_good() {
    std::unique_lock<std::mutex> held(list_mutex());
    // The result of std::remove is ignored. A file that cannot be removed stays on disk, but it is
    // still dropped from the list.
    for (const std::string& path : unfinished()) std::remove(path.c_str());
    unfinished().clear();
    // Never given back: a writer that waits for the list waits until the process ends.
    held.release();
}

namespace {

bool all_of_kind(std::string_view text, int (*kind)(int)) {
    // Empty text is never of a kind. Each char is cast to unsigned char because the ctype
    // functions are undefined for negative values.
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return kind(static_cast<unsigned char>(c)) != 0;
    });
}

// "<pid>-<ticks>-<attempt>", each a number.
bool is_windows_stamp(std::string_view stamp) {
    // The text is split at each dash, and every part must be non-empty digits. For example,
    // "123-456-7" has three parts and passes. "1-2" has two parts, and "1--2" or "1-2-3-" each
    // contain an empty part, so they fail.
    int parts = 0;
    while (true) {
        const auto dash = stamp.find('-');
        if (!all_of_kind(stamp.substr(0, dash), isdigit)) return false;
        ++parts;
        if (dash == std::string_view::npos) break;
        stamp.remove_prefix(dash + 1);
    }
    return parts == 3;
}

bool is_temporary_suffix(std::string_view suffix) {
    // An example of the first form is "a1B2c3". Otherwise the ending is stripped and the rest must
    // be a stamp, so "12-34-0.tmp" leaves "12-34-0".
    if (suffix.size() == 6 && all_of_kind(suffix, isalnum)) return true;
    for (const std::string_view ending : {".new", ".tmp"}) {
        if (suffix.ends_with(ending) &&
            is_windows_stamp(suffix.substr(0, suffix.size() - ending.size())))
            return true;
    }
    return false;
}

std::string folder_part(const std::string& path) {
    // Only '/' splits the path. "bin/lib/x.so" gives the folder "bin/lib" and the name "x.so",
    // while "app" gives an empty folder and the name "app".
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string name_part(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool is_unfinished_file_of(std::string_view entry_name, std::string_view own_name) {
    // An empty own name returns here, so the "varnel" stem is not tried either.
    if (own_name.empty()) return false;
    for (const std::string_view stem : {own_name, std::string_view("varnel")}) {
        // For example, own name "app" and entry ".app.a1B2c3" pass each check in turn. The size
        // check requires at least one character after the second dot.
        if (entry_name.size() > stem.size() + 2 && entry_name[0] == '.' &&
            entry_name.substr(1, stem.size()) == stem && entry_name[stem.size() + 1] == '.' &&
            is_temporary_suffix(entry_name.substr(stem.size() + 2)))
            return true;
    }
    return false;
}

std::vector<std::string> remove_unfinished_files(FolderHandle& folder,
                                                 const std::vector<std::string>& own_files) {
    std::vector<std::string> removed;
    try {
        // The product's names, by the folder that holds them.
        std::map<std::string, std::vector<std::string>> by_folder;
        // Names are grouped by folder so that each folder is opened and listed only once.
        for (const std::string& file : own_files)
            by_folder[folder_part(file)].push_back(name_part(file));
        for (const auto& [relative, names] : by_folder) {
            // Each sub-folder reached from the installation folder one part at a time, never
            // through a link.
            std::unique_ptr<FolderHandle> below;
            FolderHandle* here = &folder;
            std::string rest = relative;
            // An empty relative path stays in `folder` itself. "a/b" opens "a", then "b" inside
            // it. A failed open leaves `here` null, which ends the walk and skips the whole group.
            while (!rest.empty() && here != nullptr) {
                const auto slash = rest.find('/');
                std::string error;
                // Assigning the child's handle releases the parent's handle, which the walk no
                // longer needs.
                below = here->open_folder(rest.substr(0, slash), error);
                here = below.get();
                rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
            }
            if (here == nullptr) continue;
            for (const DirectoryEntry& entry : here->list()) {
                if (entry.kind != EntryKind::File) continue;
                const bool unfinished =
                    std::any_of(names.begin(), names.end(), [&](const std::string& name) {
                        return is_unfinished_file_of(entry.name, name);
                    });
                std::string error;
                // Only removals that succeed are reported, each as a '/'-joined path relative to
                // `folder`.
                if (unfinished && here->remove_file(entry.name, error))
                    removed.push_back(relative.empty() ? entry.name : relative + "/" + entry.name);
            }
        }
    } catch (...) {
        // What cannot be listed stays; the installation goes on.
    }
    return removed;
}

std::vector<std::string> own_installation_files(const std::vector<qor::ShippedFile>& payload,
                                                const Config& cfg) {
    // The program, the uninstall script and the icon use the same names the installer writes. The
    // payload's paths follow, as recorded.
    std::vector<std::string> files{cfg.exe_filename, "Uninstall_" + cfg.app_name + ".vbs",
                                   cfg.app_name + ".png"};
    for (const qor::ShippedFile& file : payload) files.push_back(file.path);
    return files;
}

}  // namespace varnel
