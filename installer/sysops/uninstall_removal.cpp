#include "installer/sysops/uninstall_removal.h"

#include <algorithm>
#include <exception>

#include "installer/sysops/path_join.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "installer/sysops/unfinished_files.h"
#include "installer/sysops/uninstall_script.h"

namespace varnel {
namespace {

constexpr std::size_t kListedUserFiles = 10;
// The uninstall script is two short lines; anything much larger is not the installer's.
constexpr std::uintmax_t kLargestScript = 64 * 1024;

std::string error_text(const std::exception& e) { return e.what(); }

std::string script_name(const Config& cfg) { return "Uninstall_" + cfg.app_name + ".vbs"; }

std::string entry_name(RegistryRoot root, const Config& cfg) {
    return (root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") +
           cfg.reg_uninstall_path;
}

std::string file_name_of(const Platform& p, const std::string& path) {
    const std::string parent = parent_folder(p, path);
    return parent.empty() ? path : path.substr(parent.size() + 1);
}

// Equal as the platform compares paths, or two names of one existing file.
bool same_path(Platform& p, const std::string& a, const std::string& b) {
    return p.same_path_text(a, b) || p.same_file(a, b);
}

// The parts of a relative payload path.
std::vector<std::string> split_relative(const std::string& relative) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto cut = relative.find('/', start);
        parts.push_back(relative.substr(start, cut - start));
        if (cut == std::string::npos) return parts;
        start = cut + 1;
    }
}

class Removal {
  public:
    Removal(Platform& p, const Config& cfg, const UninstallRequest& request,
            InstallationCheck check)
        : p_(p), cfg_(cfg), request_(request), check_(std::move(check)) {}

    UninstallReport run() {
        report_.install_dir = check_.install_dir;
        if (check_.kind == InstallationKind::None || !check_.folder) {
            report_.not_installation = check_.reason;
            report_.unreadable_entries = check_.unreadable_entries;
            return std::move(report_);
        }
        if (check_.kind == InstallationKind::Moved) report_.moved_from = check_.old_dir;
        FolderHandle& dir = *check_.folder;
        // Everything below acts through the folder that was checked; when something else
        // stands at its path now (swapped while the question was open), nothing is done.
        if (!dir.still_at_path()) {
            report_.folder_replaced = true;
            return std::move(report_);
        }
        own_name_ = file_name_of(p_, request_.program_path);
        // Other copies of this very program file, started from this folder; a file put at its
        // name since is not ours and whatever runs from it is left alone.
        if (dir.is_running_program(own_name_)) close_process(dir, own_name_);

        step([&] {
            remove_unfinished_files(dir, own_installation_files(request_.payload_files, cfg_));
        });
        step([&] { remove_payload(dir); });
        // The program stays while other program files do: it is the way to run the uninstaller
        // again, which the entry and the shortcuts start.
        if (!program_left_) step([&] { remove_own_file(dir); });
        if (program_left_) {
            keep_registration(dir);
        } else {
            step([&] { remove_script(dir); });
            if (request_.desktop_entry_icon) step([&] { remove_icon(dir); });
            step([&] { remove_shortcuts(); });
            // Last: while the entry stands, the installation can still be removed.
            for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser})
                step([&] { remove_entry(root); });
        }
        step([&] { remove_install_folder(); });
        return std::move(report_);
    }

  private:
    // One item's failure never stops the others.
    template <typename F>
    void step(F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            report_.failed.push_back({report_.install_dir, error_text(e)});
        } catch (...) {
            report_.failed.push_back({report_.install_dir, "unknown error"});
        }
    }

    std::string child(const FolderHandle& folder, const std::string& name) const {
        return join_path(p_, folder.path(), name);
    }

    // A file or a link of ours: a link goes as a link, a folder standing there stays.
    void remove_ours(FolderHandle& folder, const std::string& name, const std::string& what) {
        const std::string path = child(folder, name);
        switch (folder.entry_kind(name)) {
            case EntryKind::Missing:
                return;
            case EntryKind::File:
            case EntryKind::Link: {
                std::string error;
                if (folder.remove_file(name, error))
                    report_.removed.push_back({what, path});
                else
                    report_.failed.push_back({path, error});
                return;
            }
            case EntryKind::Folder:
                report_.not_ours.push_back({path, "a folder stands where a file was installed"});
                return;
            case EntryKind::Other:
                report_.not_ours.push_back({path, "not a file"});
                return;
        }
    }

    // A payload file goes only while it holds the content that was installed.
    void remove_program_file(FolderHandle& folder, const std::string& name,
                             std::uintmax_t recorded_size, const qor::Digest& recorded) {
        const std::string path = child(folder, name);
        if (folder.entry_kind(name) == EntryKind::File) {
            // The size from the record first: a file of another size is not read at all.
            const auto size = folder.file_size(name);
            if (size && *size != recorded_size) {
                report_.changed.push_back({path, "changed since installation"});
                return;
            }
            std::string error;
            const auto digest = folder.file_digest(name, error);
            if (!digest) {
                report_.failed.push_back({path, "could not be read: " + error});
                program_left_ = true;
                return;
            }
            if (*digest != recorded) {
                report_.changed.push_back({path, "changed since installation"});
                return;
            }
        }
        const std::size_t failures = report_.failed.size();
        remove_ours(folder, name, "program file");
        if (report_.failed.size() != failures) program_left_ = true;
    }

    void remove_payload(FolderHandle& root) {
        std::vector<std::vector<std::string>> folders;  // payload sub-folders, as parts
        for (const qor::ShippedFile& file : request_.payload_files) {
            const std::vector<std::string> parts = split_relative(file.path);
            if (parts.size() == 1 && p_.same_path_text(parts[0], own_name_)) continue;
            step([&] {
                std::shared_ptr<FolderHandle> folder = open_below(root, parts, parts.size() - 1);
                if (folder) remove_program_file(*folder, parts.back(), file.size, file.digest);
            });
            for (std::size_t depth = parts.size() - 1; depth > 0; --depth) {
                std::vector<std::string> prefix(parts.begin(),
                                                parts.begin() + static_cast<std::ptrdiff_t>(depth));
                if (std::find(folders.begin(), folders.end(), prefix) == folders.end())
                    folders.push_back(prefix);
            }
        }
        // The payload's own sub-folders, deepest first, when nothing else is in them.
        std::stable_sort(folders.begin(), folders.end(),
                         [](const auto& a, const auto& b) { return a.size() > b.size(); });
        for (const std::vector<std::string>& parts : folders) {
            step([&] {
                std::shared_ptr<FolderHandle> parent = open_below(root, parts, parts.size() - 1);
                if (!parent || parent->entry_kind(parts.back()) != EntryKind::Folder) return;
                std::string error;
                if (parent->remove_folder(parts.back(), error))
                    report_.removed.push_back({"program folder", child(*parent, parts.back())});
                else if (parts.size() == 1)
                    report_.user_files.push_back(parts[0] + p_.path_separator());
            });
        }
    }

    // The folder `parts[0..count)` below `root`, each opened without following a link; nullptr
    // when one is missing, and a note when something else stands in a folder's place.
    std::shared_ptr<FolderHandle> open_below(FolderHandle& root,
                                             const std::vector<std::string>& parts,
                                             std::size_t count) {
        std::shared_ptr<FolderHandle> folder(&root, [](FolderHandle*) {});
        for (std::size_t i = 0; i < count; ++i) {
            const EntryKind kind = folder->entry_kind(parts[i]);
            if (kind == EntryKind::Missing) return nullptr;
            std::string error;
            std::shared_ptr<FolderHandle> next = folder->open_folder(parts[i], error);
            if (!next) {
                const std::string path = child(*folder, parts[i]);
                if (std::find_if(report_.not_ours.begin(), report_.not_ours.end(),
                                 [&](const KeptItem& k) { return k.path == path; }) ==
                    report_.not_ours.end())
                    report_.not_ours.push_back(
                        {path, kind == EntryKind::Link
                                   ? "a link stands where a program folder was installed; not "
                                     "followed"
                                   : error});
                return nullptr;
            }
            folder = std::move(next);
        }
        return folder;
    }

    void remove_own_file(FolderHandle& dir) {
        const std::string own = child(dir, own_name_);
        const EntryKind kind = dir.entry_kind(own_name_);
        if (kind == EntryKind::Missing) return;
        if (kind == EntryKind::File && !dir.is_running_program(own_name_)) {
            // Put there after the program started: it is not the installed program.
            report_.changed.push_back({own, "changed since installation"});
            return;
        }
        if (kind != EntryKind::File || p_.running_program_removable()) {
            const std::size_t failures = report_.failed.size();
            remove_ours(dir, own_name_, "program file");
            if (report_.failed.size() != failures) program_left_ = true;
            return;
        }
        std::string error;
        if (p_.remove_at_restart(own, error)) {
            report_.at_restart.push_back({"program file", own});
            return;
        }
        report_.failed.push_back({own,
                                  "in use by the uninstaller, and it could not be "
                                  "scheduled for removal at restart: " +
                                      error});
        program_left_ = true;
    }

    // The uninstall script goes only while it is exactly what the installer writes for this
    // installation's program.
    void remove_script(FolderHandle& dir) {
        const std::string name = script_name(cfg_);
        if (dir.entry_kind(name) == EntryKind::File) {
            std::string error;
            const auto bytes = dir.read_file(name, kLargestScript, error);
            const auto program = bytes ? uninstall_script_program(*bytes) : std::nullopt;
            if (!program || !(starts_this_program(*program) || starts_old_program(*program))) {
                report_.changed.push_back(
                    {child(dir, name), "not the uninstall script the installer writes"});
                return;
            }
        }
        remove_ours(dir, name, "uninstall script");
    }

    // The icon goes only while it holds the installer's bytes.
    void remove_icon(FolderHandle& dir) {
        const std::string name = cfg_.app_name + ".png";
        const std::string& ours = request_.desktop_entry_icon_bytes;
        if (dir.entry_kind(name) == EntryKind::File) {
            std::string error;
            const auto size = dir.file_size(name);
            const auto bytes = !ours.empty() && size && *size == ours.size()
                                   ? dir.read_file(name, ours.size(), error)
                                   : std::nullopt;
            if (!bytes || *bytes != ours) {
                report_.changed.push_back({child(dir, name), "not the icon the installer writes"});
                return;
            }
        }
        remove_ours(dir, name, "icon");
    }

    // Program files stay: whatever lets the user start or remove them stays with them.
    void keep_registration(FolderHandle& dir) {
        constexpr const char* kWhy = "kept while program files of this installation remain";
        if (dir.entry_kind(own_name_) != EntryKind::Missing)
            report_.kept_for_program.push_back({child(dir, own_name_), kWhy});
        for (const std::string& name : installer_written_files(cfg_, request_.desktop_entry_icon))
            if (dir.entry_kind(name) != EntryKind::Missing)
                report_.kept_for_program.push_back({child(dir, name), kWhy});
        for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
            std::string location;
            if (p_.read_registry_string(root, cfg_.reg_uninstall_path, "InstallLocation",
                                        location) == RegistryRead::Found &&
                (same_path(p_, location, report_.install_dir) || old_place(location)))
                report_.kept_for_program.push_back({entry_name(root, cfg_), kWhy});
        }
        report_.kept_for_program.push_back({"the desktop and Start-menu shortcuts", kWhy});
    }

    // The folder at `path`, not entered when a link stands in its place.
    std::shared_ptr<FolderHandle> open_shortcut_folder(const std::string& path) {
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
        if (!folder) report_.not_ours.push_back({path, error});
        return folder;
    }

    // The old place of a moved installation, while nothing stands there: what names it
    // belongs to this installation.
    bool old_place(const std::string& folder) {
        return !report_.moved_from.empty() && p_.same_path_text(folder, report_.moved_from) &&
               p_.entry_kind(folder) == EntryKind::Missing;
    }

    // The program at the old place of a moved installation.
    bool starts_old_program(const std::string& target) {
        return p_.same_path_text(file_name_of(p_, target), own_name_) &&
               old_place(parent_folder(p_, target));
    }

    // The program file is already gone when the shortcuts are looked at: its folder (still
    // there) and its name tell it.
    bool starts_this_program(const std::string& target) {
        const std::string folder = parent_folder(p_, target);
        return !folder.empty() && p_.same_path_text(file_name_of(p_, target), own_name_) &&
               same_path(p_, folder, report_.install_dir);
    }

    // A shortcut is ours when it starts this installation's program.
    bool remove_shortcut(FolderHandle& folder, const std::string& name, const std::string& what) {
        const std::string path = child(folder, name);
        const EntryKind kind = folder.entry_kind(name);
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
        if (!target || !(old || starts_this_program(*target))) {
            report_.not_ours.push_back({path, target ? "it starts another program: " + *target
                                                     : "not a readable shortcut"});
            return false;
        }
        std::string error;
        if (!folder.remove_file(name, error)) {
            report_.failed.push_back({path, error});
            return false;
        }
        report_.removed.push_back({what, path});
        if (old) ++report_.old_place_shortcuts_removed;
        return true;
    }

    void remove_shortcuts() {
        const std::string link_name = shortcut_file_name(cfg_);
        std::vector<std::string> desktops;
        for (const char* variable : {"PUBLIC", "USERPROFILE"}) {
            const std::string root = p_.get_env(variable).value_or("");
            if (root.empty()) continue;
            for (std::string_view name : desktop_folder_names()) {
                const std::string folder = join_path(p_, root, name);
                if (std::find(desktops.begin(), desktops.end(), folder) == desktops.end())
                    desktops.push_back(folder);
            }
        }
        for (const std::string& path : desktops) {
            step([&] {
                if (auto folder = open_shortcut_folder(path))
                    remove_shortcut(*folder, link_name, "desktop shortcut");
            });
        }

        // The installer's Start-menu folder, and the other base it may have chosen when the
        // environment differed.
        std::vector<std::string> bases;
        for (const char* base_variable : {"PROGRAMDATA", "APPDATA"}) {
            const std::string base = p_.get_env(base_variable).value_or("");
            if (!base.empty() && std::find(bases.begin(), bases.end(), base) == bases.end())
                bases.push_back(base);
        }
        for (const std::string& base : bases) step([&] { remove_menu_shortcut(base, link_name); });
    }

    void remove_menu_shortcut(const std::string& base, const std::string& link_name) {
        const std::vector<std::string> below = start_menu_folder_parts(cfg_);
        std::shared_ptr<FolderHandle> folder = open_shortcut_folder(join_path(p_, base, below[0]));
        const std::vector<std::string> rest(below.begin() + 1, below.end());
        std::shared_ptr<FolderHandle> parent;
        for (const std::string& name : rest) {
            if (!folder) return;
            const EntryKind kind = folder->entry_kind(name);
            if (kind == EntryKind::Missing) return;
            std::string error;
            std::shared_ptr<FolderHandle> next = folder->open_folder(name, error);
            if (!next) {
                report_.not_ours.push_back(
                    {child(*folder, name), kind == EntryKind::Link
                                               ? "a link stands in place of the folder; not "
                                                 "followed"
                                               : error});
                return;
            }
            parent = std::move(folder);
            folder = std::move(next);
        }
        if (!remove_shortcut(*folder, link_name, "Start-menu shortcut")) return;
        // The product's folder goes when nothing else is in it.
        const std::string menu = folder->path();
        folder.reset();
        std::string error;
        if (parent->remove_folder(cfg_.app_name, error))
            report_.removed.push_back({"Start-menu folder", menu});
    }

    void remove_entry(RegistryRoot root) {
        const std::string name = entry_name(root, cfg_);
        std::string location;
        switch (
            p_.read_registry_string(root, cfg_.reg_uninstall_path, "InstallLocation", location)) {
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
        if (!old && !same_path(p_, location, report_.install_dir)) {
            report_.not_ours.push_back({name, "it belongs to the installation in " + location});
            return;
        }
        std::string error;
        if (p_.delete_registry_key(root, cfg_.reg_uninstall_path, error)) {
            report_.removed.push_back({"uninstall entry", name});
            if (old) ++report_.old_place_entries_removed;
        } else
            report_.failed.push_back({name, error});
    }

    // The names directly in the installation folder that the installer puts there.
    bool installed_name(const std::string& name) const {
        std::vector<std::string> ours = installer_written_files(cfg_, request_.desktop_entry_icon);
        for (const qor::ShippedFile& file : request_.payload_files)
            ours.push_back(file.path.substr(0, file.path.find('/')));
        ours.push_back(own_name_);
        return std::any_of(ours.begin(), ours.end(),
                           [&](const std::string& o) { return p_.same_path_text(o, name); });
    }

    bool scheduled(const std::string& path) const {
        return std::any_of(report_.at_restart.begin(), report_.at_restart.end(),
                           [&](const RemovedItem& item) { return item.path == path; });
    }

    bool reported(const std::string& path) const {
        const auto named = [&](const KeptItem& k) { return k.path == path; };
        return std::any_of(report_.changed.begin(), report_.changed.end(), named);
    }

    void remove_install_folder() {
        std::vector<std::string> ours_left;
        for (const DirectoryEntry& entry : check_.folder->list()) {
            const std::string path = child(*check_.folder, entry.name);
            if (!installed_name(entry.name) || reported(path))
                report_.user_files.push_back(entry.name);
            else if (!scheduled(path))
                ours_left.push_back(entry.name);
        }
        // Files the user put there keep the folder, and so does what of ours could not go
        // (already reported).
        if (!report_.user_files.empty()) {
            std::sort(report_.user_files.begin(), report_.user_files.end());
            report_.user_files.erase(
                std::unique(report_.user_files.begin(), report_.user_files.end()),
                report_.user_files.end());
            return;
        }
        if (!ours_left.empty()) return;
        // The folder is no longer held open (Windows: a held folder cannot be removed).
        check_.folder.reset();
        const std::string& path = report_.install_dir;
        std::string error;
        if (!report_.at_restart.empty()) {
            // Removed after the scheduled file, once the folder is empty.
            if (p_.remove_at_restart(path, error))
                report_.at_restart.push_back({"installation folder", path});
            else
                report_.failed.push_back({path, error});
            return;
        }
        // Only the folder that was opened, and only while it is still a folder at its path.
        if (p_.entry_kind(path) != EntryKind::Folder) return;
        if (p_.remove_empty_directory(path, error))
            report_.removed.push_back({"installation folder", path});
        else
            report_.failed.push_back({path, error});
    }

    Platform& p_;
    const Config& cfg_;
    const UninstallRequest& request_;
    InstallationCheck check_;
    UninstallReport report_;
    std::string own_name_;
    bool program_left_ = false;  // a program file of ours could not be removed
};

// The installation's identity, from the registration the installer made.
class Recognition {
  public:
    Recognition(Platform& p, const Config& cfg, const UninstallRequest& request)
        : p_(p), cfg_(cfg), request_(request) {}

    InstallationCheck run() {
        check_.install_dir = parent_folder(p_, request_.program_path);
        if (check_.install_dir.empty()) return refuse("the program's folder is not known");
        std::string error;
        check_.folder = p_.open_folder(check_.install_dir, error);
        if (!check_.folder) return refuse("the folder cannot be opened: " + error);
        check_.writable = check_.folder->writable();

        for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
            std::string location;
            switch (p_.read_registry_string(root, cfg_.reg_uninstall_path, "InstallLocation",
                                            location)) {
                case RegistryRead::Found:
                    if (same_path(p_, location, check_.install_dir))
                        check_.kind = InstallationKind::Registered;
                    break;
                case RegistryRead::Failed:
                    check_.unreadable_entries.push_back({entry_name(root, cfg_), location});
                    break;
                default:
                    break;
            }
        }
        if (check_.kind != InstallationKind::None) return std::move(check_);

        const std::string script = script_name(cfg_);
        if (check_.folder->entry_kind(script) == EntryKind::Missing)
            return refuse(
                "no uninstall entry names this folder, and it holds no uninstall "
                "script of " +
                cfg_.app_name);
        const auto bytes = check_.folder->read_file(script, kLargestScript, error);
        const auto program = bytes ? uninstall_script_program(*bytes) : std::nullopt;
        if (!program)
            return refuse("no uninstall entry names this folder, and its " + script +
                          " is not the one the installer writes");
        // The script names a program by its path. A hard-linked copy of the folder holds the
        // very same program file, so the file's identity tells nothing: its folder and name do.
        const std::string program_dir = parent_folder(p_, *program);
        const bool names_this_folder =
            !program_dir.empty() && same_path(p_, program_dir, check_.install_dir) &&
            p_.same_path_text(file_name_of(p_, *program), file_name_of(p_, request_.program_path));
        if (names_this_folder) {
            check_.kind = InstallationKind::Scripted;
        } else if (p_.entry_kind(*program) == EntryKind::Missing &&
                   p_.entry_kind(program_dir) == EntryKind::Missing) {
            // The installer put it elsewhere, and nothing is left at that place: this folder is
            // that installation, moved, unless an entry names another folder that holds it.
            if (const auto other = registered_elsewhere()) return refuse_copy(*other);
            check_.kind = InstallationKind::Moved;
            check_.old_dir = program_dir;
        } else {
            return refuse_copy(program_dir);
        }
        return std::move(check_);
    }

  private:
    // An uninstall entry's folder, other than this one, that exists and holds the program.
    std::optional<std::string> registered_elsewhere() {
        const std::string own = file_name_of(p_, request_.program_path);
        for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
            std::string location;
            if (p_.read_registry_string(root, cfg_.reg_uninstall_path, "InstallLocation",
                                        location) != RegistryRead::Found ||
                location.empty() || same_path(p_, location, check_.install_dir))
                continue;
            if (p_.entry_kind(location) == EntryKind::Folder &&
                p_.entry_kind(join_path(p_, location, own)) == EntryKind::File)
                return location;
        }
        return std::nullopt;
    }

    InstallationCheck refuse_copy(const std::string& installation) {
        check_.copy_of = installation;
        return refuse("it is a copy: its uninstall script belongs to the installation in " +
                      installation);
    }

    InstallationCheck refuse(std::string reason) {
        check_.kind = InstallationKind::None;
        check_.reason = std::move(reason);
        check_.folder.reset();
        return std::move(check_);
    }

    Platform& p_;
    const Config& cfg_;
    const UninstallRequest& request_;
    InstallationCheck check_;
};

void append_list(std::string& text, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) text += "\n\u2022 " + line;
}

// "entry" -> "entries", "shortcut" -> "shortcuts".
std::string plural(const std::string& noun) {
    const bool consonant_y =
        noun.size() >= 2 && noun.back() == 'y' &&
        std::string_view("aeiou").find(noun[noun.size() - 2]) == std::string_view::npos;
    if (consonant_y) return noun.substr(0, noun.size() - 1) + "ies";
    return noun + "s";
}

std::vector<std::string> removed_lines(const std::vector<RemovedItem>& items) {
    // Items of the same kind are counted on one line, in the order they first appear.
    std::vector<std::pair<std::string, int>> counts;
    for (const RemovedItem& item : items) {
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const auto& c) { return c.first == item.what; });
        if (it == counts.end())
            counts.emplace_back(item.what, 1);
        else
            ++it->second;
    }
    std::vector<std::string> lines;
    for (const auto& [what, count] : counts)
        lines.push_back(count == 1 ? what : plural(what) + " (" + std::to_string(count) + ")");
    return lines;
}

// The paths of `items`, a line each.
template <typename Item>
std::vector<std::string> path_lines(const std::vector<Item>& items) {
    std::vector<std::string> lines;
    for (const Item& item : items) lines.push_back(item.path);
    return lines;
}

std::vector<std::string> kept_lines(const std::vector<KeptItem>& items) {
    std::vector<std::string> lines;
    for (const KeptItem& item : items) lines.push_back(item.path + ": " + item.reason);
    return lines;
}

std::string not_installation_text(const std::string& install_dir, const std::string& reason,
                                  const std::string& copy_of,
                                  const std::vector<KeptItem>& unreadable, const Config& cfg) {
    std::string text = "The folder " + install_dir + " is not an installation of " + cfg.app_name +
                       ": " + reason + ".\n\nNothing was removed.";
    if (!copy_of.empty())
        text += " No program was closed: programs running from " + copy_of +
                " are that installation's. To remove " + cfg.app_name +
                ", run the uninstaller of the installation in " + copy_of + ".";
    if (!unreadable.empty()) {
        text += "\n\nAn uninstall entry could not be read:";
        append_list(text, kept_lines(unreadable));
    }
    return text;
}

// "Its entry ... and its 2 shortcuts, made for that place, were removed too.", or "".
std::string old_place_items(int entries, int shortcuts) {
    std::string what;
    if (entries > 0) what = "its entry in the list of installed programs";
    if (shortcuts > 0) {
        if (!what.empty()) what += " and ";
        what += shortcuts == 1 ? "its shortcut" : "its " + std::to_string(shortcuts) + " shortcuts";
    }
    if (what.empty()) return what;
    what[0] = 'I';
    const bool plural = (entries > 0 && shortcuts > 0) || shortcuts > 1;
    return what + ", made for that place, " + (plural ? "were" : "was") + " removed too.";
}

}  // namespace

std::vector<std::string> installer_written_files(const Config& cfg, bool desktop_entry_icon) {
    std::vector<std::string> names{"Uninstall_" + cfg.app_name + ".vbs"};
    if (desktop_entry_icon) names.push_back(cfg.app_name + ".png");
    return names;
}

InstallationCheck check_installation(const UninstallRequest& request, const Config& cfg) {
    try {
        return Recognition(platform(), cfg, request).run();
    } catch (const std::exception& e) {
        InstallationCheck check;
        check.reason = e.what();
        return check;
    } catch (...) {
        InstallationCheck check;
        check.reason = "unknown error";
        return check;
    }
}

UninstallerStep uninstaller_first_step(const InstallationCheck& check, bool elevated) {
    if (check.kind == InstallationKind::None || !check.folder)
        return UninstallerStep::NotAnInstallation;
    if (check.writable || elevated || is_admin()) return UninstallerStep::AskTheQuestion;
    return elevation_available() ? UninstallerStep::AskForRights
                                 : UninstallerStep::NoWayToAskForRights;
}

UninstallReport uninstall_installation(const UninstallRequest& request, const Config& cfg) {
    return uninstall_installation(check_installation(request, cfg), request, cfg);
}

UninstallReport uninstall_installation(InstallationCheck check, const UninstallRequest& request,
                                       const Config& cfg) {
    try {
        return Removal(platform(), cfg, request, std::move(check)).run();
    } catch (const std::exception& e) {
        UninstallReport report;
        report.failed.push_back({request.program_path, e.what()});
        return report;
    } catch (...) {
        UninstallReport report;
        report.failed.push_back({request.program_path, "unknown error"});
        return report;
    }
}

std::string uninstall_question_title(const Config& cfg) { return "Uninstall " + cfg.app_name; }

std::string uninstall_question(const std::string& install_dir, const Config& cfg) {
    return "Remove " + cfg.app_name + " from this computer?\n\n" + "The program's files in " +
           install_dir +
           ", its shortcuts and its entry in the list of installed programs will be removed. "
           "Running copies of " +
           cfg.app_name +
           " will be closed. Files you added to that "
           "folder are kept.";
}

std::string uninstall_summary_title() { return "Uninstall finished"; }

std::string uninstall_summary_title(const UninstallReport& report, const Config& cfg) {
    return report.folder_replaced ? "Uninstall " + cfg.app_name + ": stopped"
                                  : uninstall_summary_title();
}

bool uninstall_incomplete(const UninstallReport& report) {
    return !report.failed.empty() || !report.not_installation.empty() || report.folder_replaced;
}

std::string not_installation_title(const Config& cfg) {
    return "Uninstall " + cfg.app_name + ": not an installation";
}

std::string not_installation_message(const InstallationCheck& check, const Config& cfg) {
    return not_installation_text(check.install_dir, check.reason, check.copy_of,
                                 check.unreadable_entries, cfg);
}

std::string rights_needed_message(const std::string& install_dir, bool tool_missing,
                                  const Config& cfg) {
    return "Removing " + cfg.app_name + " from " + install_dir + " needs administrator rights, " +
           (tool_missing ? "and this system has no way to ask for them (pkexec is not installed)."
                         : "and they were refused or could not be asked for.") +
           "\n\nNothing was removed. Run the uninstaller as the administrator.";
}

std::string rights_refused_message(const std::string& install_dir, const Config& cfg) {
    return "Removing " + cfg.app_name + " from " + install_dir +
           " needs administrator rights, and they were not given.\n\nNothing was removed.";
}

std::string uninstall_summary(const UninstallReport& report, const Config& cfg) {
    std::string text;
    if (!report.not_installation.empty())
        return not_installation_text(report.install_dir, report.not_installation, {},
                                     report.unreadable_entries, cfg);
    if (report.folder_replaced)
        return "The folder " + report.install_dir +
               " was replaced while the question was open: what stands at that path now is not "
               "the folder that was checked.\n\nNothing was removed and no program was closed. "
               "Run the uninstaller again from the installation folder.";
    if (uninstall_incomplete(report))
        text = cfg.app_name + " could not be removed completely.";
    else if (report.removed.empty() && report.at_restart.empty())
        text = "Nothing of " + cfg.app_name + " was left to remove; it is no longer installed.";
    else
        text = cfg.app_name + " has been removed from this computer.";

    if (!report.moved_from.empty()) {
        text += "\n\nThis folder was moved here after the installation, from " + report.moved_from +
                ", where nothing is left now.";
        const std::string old_items =
            old_place_items(report.old_place_entries_removed, report.old_place_shortcuts_removed);
        if (!old_items.empty())
            text += " " + old_items;
        else if (report.kept_for_program.empty())
            text += " No shortcut or entry of that place was found.";
    }
    if (!report.removed.empty()) {
        text += "\n\nRemoved:";
        append_list(text, removed_lines(report.removed));
    }
    if (!report.at_restart.empty()) {
        text +=
            "\n\nRemoved when the computer restarts (a running program cannot delete its "
            "own file):";
        append_list(text, path_lines(report.at_restart));
    }
    if (!report.failed.empty()) {
        text += "\n\nCould not be removed:";
        append_list(text, kept_lines(report.failed));
    }
    if (!report.kept_for_program.empty()) {
        text +=
            "\n\nKept while program files of this installation remain (run the "
            "uninstaller again once they can be removed):";
        append_list(text, path_lines(report.kept_for_program));
    }
    if (!report.changed.empty()) {
        text += "\n\nKept, changed since installation (not the installed content):";
        append_list(text, path_lines(report.changed));
    }
    if (!report.not_ours.empty()) {
        text += "\n\nLeft in place, not part of this installation:";
        append_list(text, kept_lines(report.not_ours));
    }
    if (!report.user_files.empty()) {
        text += "\n\nThe folder " + report.install_dir +
                " was kept because it holds files that were not installed with " + cfg.app_name +
                ":";
        std::vector<std::string> lines(
            report.user_files.begin(),
            report.user_files.begin() +
                static_cast<std::ptrdiff_t>(std::min(report.user_files.size(), kListedUserFiles)));
        if (report.user_files.size() > kListedUserFiles)
            lines.push_back("and " + std::to_string(report.user_files.size() - kListedUserFiles) +
                            " more");
        append_list(text, lines);
    }
    return text;
}

}  // namespace varnel
