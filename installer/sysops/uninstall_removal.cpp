#include "installer/sysops/uninstall_removal.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "installer/sysops/path_join.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "installer/sysops/unfinished_files.h"
#include "installer/sysops/uninstall_script.h"
#include "installer/sysops/uninstall_shared.h"
#include "installer/sysops/uninstall_shortcut_removal.h"

namespace varnel {
namespace {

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
        : p_(p),
          cfg_(cfg),
          request_(request),
          check_(std::move(check)),
          own_name_(file_name_of(p, request.program_path)),
          shortcuts_and_entries_(p, cfg, report_, own_name_) {}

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
            step([&] { shortcuts_and_entries_.remove_shortcuts(); });
            // Last: while the entry stands, the installation can still be removed.
            for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser})
                step([&] { shortcuts_and_entries_.remove_entry(root); });
        }
        step([&] { remove_install_folder(); });
        return std::move(report_);
    }

  private:
    template <typename F>
    void step(F&& f) {
        removal_step(report_, std::forward<F>(f));
    }

    std::string child(const FolderHandle& folder, const std::string& name) const {
        return path_in(p_, folder, name);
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
        const std::string name = uninstall_script_name(cfg_);
        if (dir.entry_kind(name) == EntryKind::File) {
            std::string error;
            const auto bytes = dir.read_file(name, kLargestUninstallScript, error);
            const auto program = bytes ? uninstall_script_program(*bytes) : std::nullopt;
            if (!program || !(shortcuts_and_entries_.starts_this_program(*program) ||
                              shortcuts_and_entries_.starts_old_program(*program))) {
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
                (same_path(p_, location, report_.install_dir) ||
                 shortcuts_and_entries_.old_place(location)))
                report_.kept_for_program.push_back({uninstall_entry_name(root, cfg_), kWhy});
        }
        report_.kept_for_program.push_back({"the desktop and Start-menu shortcuts", kWhy});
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
    ShortcutAndEntryRemoval shortcuts_and_entries_;
};

}  // namespace

std::vector<std::string> installer_written_files(const Config& cfg, bool desktop_entry_icon) {
    std::vector<std::string> names{uninstall_script_name(cfg)};
    if (desktop_entry_icon) names.push_back(cfg.app_name + ".png");
    return names;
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

}  // namespace varnel
