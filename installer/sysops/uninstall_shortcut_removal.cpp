/*
 * Removes one installation's desktop and Start-menu shortcuts and its registry uninstall entry.
 * Each item is removed only after a check shows it points at this installation's program, or at
 * the missing folder the installation was moved from. remove_shortcuts collects candidate folders
 * from PUBLIC and USERPROFILE (desktops) and from PROGRAMDATA and APPDATA (Start-menu bases),
 * drops duplicates, and handles each folder inside removal_step. remove_shortcut and remove_entry
 * share the tests old_place, starts_old_program and starts_this_program. Every outcome is appended
 * to the shared UninstallReport, either under removed, failed or not_ours, or as an old-place
 * counter.
 */
#include "installer/sysops/uninstall_shortcut_removal.h"

#include <algorithm>

#include "installer/sysops/path_join.h"
#include "installer/sysops/sysops.h"
#include "installer/sysops/uninstall_shared.h"

namespace varnel {

ShortcutAndEntryRemoval::ShortcutAndEntryRemoval(Platform& p, const Config& cfg,
                                                 UninstallReport& report,
                                                 const std::string& own_name)
    : p_(p), cfg_(cfg), report_(report), own_name_(own_name) {}

// The folder at `path`, not entered when a link stands in its place.
std::shared_ptr<FolderHandle> ShortcutAndEntryRemoval::open_shortcut_folder(
    const std::string& path) {
    // Only a real folder is opened. A missing path returns null silently, and any other kind, such
    // as a link, is recorded under not_ours instead of being followed.
    switch (p_.entry_kind(path)) {
        case EntryKind::Missing:
            return nullptr;
        case EntryKind::Folder:
            break;
        default:
            report_.not_ours.push_back({path,
                                        "a link stands in place of the folder; not "
                                        "followed"});
            return nullptr;
    }
    std::string error;
    std::shared_ptr<FolderHandle> folder = p_.open_folder(path, error);
    // A folder that exists but cannot be opened is also filed under not_ours, with the platform's
    // error text; the null result tells the caller to skip it.
    if (!folder) report_.not_ours.push_back({path, error});
    return folder;
}

bool ShortcutAndEntryRemoval::old_place(const std::string& folder) const {
    // An empty moved_from means the installation was never moved, so nothing counts as the old
    // place. The path must also be gone now, so a folder later created at that path is not
    // claimed.
    return !report_.moved_from.empty() && p_.same_path_text(folder, report_.moved_from) &&
           p_.entry_kind(folder) == EntryKind::Missing;
}

bool ShortcutAndEntryRemoval::starts_old_program(const std::string& target) const {
    // Both the file name and its folder must match: a program with the same name elsewhere is not
    // ours, and neither is one in the old folder while something stands there again.
    return p_.same_path_text(file_name_of(p_, target), own_name_) &&
           old_place(parent_folder(p_, target));
}

bool ShortcutAndEntryRemoval::starts_this_program(const std::string& target) const {
    const std::string folder = parent_folder(p_, target);
    // A bare name has no folder, and the empty check keeps it from matching; otherwise the folder
    // must be the same path as install_dir.
    return !folder.empty() && p_.same_path_text(file_name_of(p_, target), own_name_) &&
           same_path(p_, folder, report_.install_dir);
}

// A shortcut is ours when it starts this installation's program.
bool ShortcutAndEntryRemoval::remove_shortcut(FolderHandle& folder, const std::string& name,
                                              const std::string& what) {
    const std::string path = path_in(p_, folder, name);
    const EntryKind kind = folder.entry_kind(name);
    // Nothing at the name, or a folder by that name, is passed over without a report; only a
    // regular file is read as a shortcut.
    if (kind == EntryKind::Missing || kind == EntryKind::Folder) return false;
    if (kind != EntryKind::File) {
        report_.not_ours.push_back(
            {path, kind == EntryKind::Link
                       ? "a link stands where the shortcut was written"
                       : "a pipe or a device stands where the shortcut was written"});
        return false;
    }
    const auto target = folder.shortcut_target(name);
    const bool old = target && starts_old_program(*target);
    // target is empty when the file cannot be read as a shortcut. Both that case and a target
    // outside this installation leave the file in place under not_ours.
    if (!target || !(old || starts_this_program(*target))) {
        report_.not_ours.push_back(
            {path, target ? "it starts another program: " + *target : "not a readable shortcut"});
        return false;
    }
    std::string error;
    if (!folder.remove_file(name, error)) {
        // The shortcut was judged ours, so a failed delete is listed under failed rather than
        // not_ours.
        report_.failed.push_back({path, error});
        return false;
    }
    report_.removed.push_back({what, path});
    // Counted separately so the summary can tell how many removed shortcuts belonged to the old
    // place.
    if (old) ++report_.old_place_shortcuts_removed;
    return true;
}

void ShortcutAndEntryRemoval::remove_shortcuts() {
    const std::string link_name = shortcut_file_name(cfg_);
    std::vector<std::string> desktops;
    for (const char* variable : {"PUBLIC", "USERPROFILE"}) {
        const std::string root = p_.get_env(variable).value_or("");
        // An unset or empty variable is skipped instead of joining the names onto an empty root.
        if (root.empty()) continue;
        for (std::string_view name : desktop_folder_names()) {
            const std::string folder = join_path(p_, root, name);
            // Two roots can lead to the same folder, for example when both variables hold the same
            // path, so each folder is visited only once.
            if (std::find(desktops.begin(), desktops.end(), folder) == desktops.end())
                desktops.push_back(folder);
        }
    }
    for (const std::string& path : desktops) {
        removal_step(report_, [&] {
            if (auto folder = open_shortcut_folder(path))
                remove_shortcut(*folder, link_name, "desktop shortcut");
        });
    }

    // The installer's Start-menu folder, and the other base it may have chosen when the
    // environment differed.
    std::vector<std::string> bases;
    for (const char* base_variable : {"PROGRAMDATA", "APPDATA"}) {
        const std::string base = p_.get_env(base_variable).value_or("");
        // The same duplicate rule applies here: equal PROGRAMDATA and APPDATA values give one
        // base, not two visits.
        if (!base.empty() && std::find(bases.begin(), bases.end(), base) == bases.end())
            bases.push_back(base);
    }
    for (const std::string& base : bases)
        removal_step(report_, [&] { remove_menu_shortcut(base, link_name); });
}

void ShortcutAndEntryRemoval::remove_menu_shortcut(const std::string& base,
                                                   const std::string& link_name) {
    const std::vector<std::string> below = start_menu_folder_parts(cfg_);
    // below must have at least one part. The first part is checked with open_shortcut_folder, and
    // each later part is opened through the handle of the folder above it.
    std::shared_ptr<FolderHandle> folder = open_shortcut_folder(join_path(p_, base, below[0]));
    const std::vector<std::string> rest(below.begin() + 1, below.end());
    std::shared_ptr<FolderHandle> parent;
    for (const std::string& name : rest) {
        // A missing or unopenable level ends the search without an error, since nothing of ours
        // can lie below it.
        if (!folder) return;
        const EntryKind kind = folder->entry_kind(name);
        if (kind == EntryKind::Missing) return;
        std::string error;
        std::shared_ptr<FolderHandle> next = folder->open_folder(name, error);
        if (!next) {
            // A link at a level shows up as a failed open. It is reported as a link, and other
            // failures are reported with the platform's error.
            report_.not_ours.push_back(
                {path_in(p_, *folder, name), kind == EntryKind::Link
                                                 ? "a link stands in place of the folder; not "
                                                   "followed"
                                                 : error});
            return;
        }
        // parent keeps the folder above the last one opened; the product folder is later removed
        // through it.
        parent = std::move(folder);
        folder = std::move(next);
    }
    // When the shortcut was not removed, for example because it is someone else's, the folder is
    // left alone.
    if (!remove_shortcut(*folder, link_name, "Start-menu shortcut")) return;
    // The product's folder goes when nothing else is in it.
    const std::string menu = folder->path();
    // The handle on the product folder is dropped before the folder itself is removed through its
    // parent.
    folder.reset();
    std::string error;
    // A failure here, for instance because the folder still holds other entries, is not reported.
    if (parent->remove_folder(cfg_.app_name, error))
        report_.removed.push_back({"Start-menu folder", menu});
}

void ShortcutAndEntryRemoval::remove_entry(RegistryRoot root) {
    const std::string name = uninstall_entry_name(root, cfg_);
    std::string location;
    // InstallLocation decides whose entry this is. With NoKey there is no entry and nothing is
    // reported. On Failed, location holds the error text.
    switch (p_.read_registry_string(root, cfg_.reg_uninstall_path, "InstallLocation", location)) {
        case RegistryRead::NoKey:
            return;
        case RegistryRead::NoValue:
            report_.not_ours.push_back({name, "it names no installation folder"});
            return;
        case RegistryRead::Failed:
            report_.failed.push_back({name, "could not be read: " + location});
            return;
        case RegistryRead::Found:
            break;
    }
    const bool old = old_place(location);
    // The entry is deleted only when its location is the missing old place or the same folder as
    // install_dir; any other installation's entry is left and reported.
    if (!old && !same_path(p_, location, report_.install_dir)) {
        report_.not_ours.push_back({name, "it belongs to the installation in " + location});
        return;
    }
    std::string error;
    // Deleting the key removes the whole entry at reg_uninstall_path under the given root.
    if (p_.delete_registry_key(root, cfg_.reg_uninstall_path, error)) {
        report_.removed.push_back({"uninstall entry", name});
        if (old) ++report_.old_place_entries_removed;
    } else
        report_.failed.push_back({name, error});
}

}  // namespace varnel
