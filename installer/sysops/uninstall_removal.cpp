#include "installer/sysops/uninstall_removal.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <set>

#include "installer/sysops/path_join.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"

namespace varnel {
namespace {

// The desktop folder names the installer looks for below a profile folder.
constexpr std::string_view kDesktopNames[] = {"Desktop", "Рабочий стол"};
constexpr std::size_t kListedUserFiles = 10;

std::string error_text(const std::exception& e) { return e.what(); }

class Removal {
  public:
    Removal(Platform& p, const Config& cfg, const UninstallRequest& request)
        : p_(p), cfg_(cfg), request_(request) {}

    UninstallReport run() {
        const std::string& own = request_.program_path;
        report_.install_dir = parent_folder(p_, own);
        if (report_.install_dir.empty()) {
            report_.failed.push_back({own, "the program's folder is not known"});
            return std::move(report_);
        }
        close_process(cfg_.exe_filename);

        step([&] { remove_payload(); });
        for (const std::string& name : installer_written_files(cfg_, request_.desktop_entry_icon)) {
            step([&] {
                remove_ours(join_path(p_, report_.install_dir, name),
                            name.ends_with(".png") ? "icon" : "uninstall script");
            });
        }
        step([&] { remove_shortcuts(); });
        for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser})
            step([&] { remove_entry(root); });
        step([&] { remove_own_file(); });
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

    // Equal as the platform compares paths (Windows ignores letter case and takes '/' for
    // '\', a trailing separator changes nothing), or two names of one existing file.
    bool same_path(const std::string& a, const std::string& b) const {
        return same_text(a, b) || p_.same_file(a, b);
    }

    bool same_text(std::string a, std::string b) const {
        const auto normalise = [this](std::string& s) {
            while (s.size() > 1 && p_.is_path_separator(s.back())) s.pop_back();
            if (p_.path_separator() != '\\') return;
            for (char& c : s) {
                if (c == '/') c = '\\';
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        };
        normalise(a);
        normalise(b);
        return a == b;
    }

    std::string payload_path(const std::string& relative) const {
        std::string native = relative;
        std::replace(native.begin(), native.end(), '/', p_.path_separator());
        return join_path(p_, report_.install_dir, native);
    }

    // A file or a link of ours: a link goes as a link, a folder standing there stays.
    void remove_ours(const std::string& path, const std::string& what) {
        switch (p_.entry_kind(path)) {
            case EntryKind::Missing:
                return;
            case EntryKind::File:
            case EntryKind::Link: {
                std::string error;
                if (p_.remove_file(path, error))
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

    void remove_payload() {
        std::set<std::string> folders;
        for (const std::string& relative : request_.payload_files) {
            const std::string path = payload_path(relative);
            if (same_path(path, request_.program_path)) continue;  // last, see remove_own_file
            step([&] { remove_ours(path, "program file"); });
            for (auto cut = relative.rfind('/'); cut != std::string::npos && cut > 0;
                 cut = relative.rfind('/', cut - 1))
                folders.insert(relative.substr(0, cut));
        }
        // The payload's own sub-folders, deepest first, when nothing else is in them.
        std::vector<std::string> deepest_first(folders.rbegin(), folders.rend());
        std::stable_sort(deepest_first.begin(), deepest_first.end(),
                         [](const std::string& a, const std::string& b) {
                             return std::count(a.begin(), a.end(), '/') >
                                    std::count(b.begin(), b.end(), '/');
                         });
        for (const std::string& relative : deepest_first) {
            const std::string path = payload_path(relative);
            std::string error;
            if (p_.entry_kind(path) != EntryKind::Folder) continue;
            if (p_.remove_empty_directory(path, error))
                report_.removed.push_back({"program folder", path});
            else if (relative.find('/') == std::string::npos)
                report_.user_files.push_back(relative + p_.path_separator());
        }
    }

    // A shortcut is ours when it starts this installation's program.
    bool remove_shortcut(const std::string& path, const std::string& what) {
        const EntryKind kind = p_.entry_kind(path);
        if (kind == EntryKind::Missing || kind == EntryKind::Folder) return false;
        if (kind != EntryKind::File) {
            report_.not_ours.push_back({path, "a link stands where the shortcut was written"});
            return false;
        }
        const auto target = p_.read_shell_link_target(path);
        if (!target || !same_path(*target, request_.program_path)) {
            report_.not_ours.push_back({path, target ? "it starts another program: " + *target
                                                     : "not a readable shortcut"});
            return false;
        }
        std::string error;
        if (!p_.remove_file(path, error)) {
            report_.failed.push_back({path, error});
            return false;
        }
        report_.removed.push_back({what, path});
        return true;
    }

    void remove_shortcuts() {
        const std::string link_name = shortcut_file_name(cfg_);
        std::vector<std::string> desktops;
        for (const char* variable : {"PUBLIC", "USERPROFILE"}) {
            const std::string root = p_.get_env(variable).value_or("");
            if (root.empty()) continue;
            for (std::string_view name : kDesktopNames) {
                const std::string folder = join_path(p_, root, name);
                if (std::find(desktops.begin(), desktops.end(), folder) == desktops.end())
                    desktops.push_back(folder);
            }
        }
        for (const std::string& folder : desktops)
            step([&] { remove_shortcut(join_path(p_, folder, link_name), "desktop shortcut"); });

        // The installer's Start-menu folder, and the other base it may have chosen when the
        // environment differed.
        std::vector<std::string> menus;
        for (const char* base_variable : {"PROGRAMDATA", "APPDATA"}) {
            const std::string base = p_.get_env(base_variable).value_or("");
            if (base.empty()) continue;
            std::string menu = base;
            for (const std::string& part : p_.start_menu_programs_subpath())
                menu = join_path(p_, menu, part);
            menu = join_path(p_, menu, cfg_.app_name);
            if (std::find(menus.begin(), menus.end(), menu) == menus.end()) menus.push_back(menu);
        }
        for (const std::string& menu : menus) {
            step([&] {
                if (!remove_shortcut(join_path(p_, menu, link_name), "Start-menu shortcut")) return;
                // The product's folder goes when nothing else is in it.
                std::string error;
                if (p_.remove_empty_directory(menu, error))
                    report_.removed.push_back({"Start-menu folder", menu});
            });
        }
    }

    void remove_entry(RegistryRoot root) {
        const std::string name =
            (root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") +
            cfg_.reg_uninstall_path;
        std::string location;
        switch (
            p_.read_registry_string(root, cfg_.reg_uninstall_path, "InstallLocation", location)) {
            case RegistryRead::NoKey:
                return;
            case RegistryRead::NoValue:
                report_.not_ours.push_back({name, "it names no installation folder"});
                return;
            case RegistryRead::Found:
                break;
        }
        if (!same_path(location, report_.install_dir)) {
            report_.not_ours.push_back({name, "it belongs to the installation in " + location});
            return;
        }
        std::string error;
        if (p_.delete_registry_key(root, cfg_.reg_uninstall_path, error))
            report_.removed.push_back({"uninstall entry", name});
        else
            report_.failed.push_back({name, error});
    }

    void remove_own_file() {
        const std::string& own = request_.program_path;
        if (p_.running_program_removable()) {
            remove_ours(own, "program file");
            return;
        }
        if (p_.entry_kind(own) != EntryKind::File) {
            remove_ours(own, "program file");
            return;
        }
        std::string error;
        if (p_.remove_at_restart(own, error))
            report_.at_restart.push_back({"program file", own});
        else
            report_.failed.push_back({own,
                                      "in use by the uninstaller, and it could not be "
                                      "scheduled for removal at restart: " +
                                          error});
    }

    // The names directly in the installation folder that the installer puts there.
    bool installed_name(const std::string& name) const {
        std::vector<std::string> ours = installer_written_files(cfg_, request_.desktop_entry_icon);
        for (const std::string& relative : request_.payload_files)
            ours.push_back(relative.substr(0, relative.find('/')));
        ours.push_back(request_.program_path.substr(report_.install_dir.size() + 1));
        return std::any_of(ours.begin(), ours.end(),
                           [&](const std::string& o) { return same_text(o, name); });
    }

    bool scheduled(const std::string& path) const {
        return std::any_of(report_.at_restart.begin(), report_.at_restart.end(),
                           [&](const RemovedItem& item) { return same_path(item.path, path); });
    }

    void remove_install_folder() {
        const std::string& dir = report_.install_dir;
        if (p_.entry_kind(dir) != EntryKind::Folder) return;
        std::vector<std::string> ours_left;
        for (const DirectoryEntry& entry : p_.list_directory(dir)) {
            if (!installed_name(entry.name))
                report_.user_files.push_back(entry.name);
            else if (!scheduled(join_path(p_, dir, entry.name)))
                ours_left.push_back(entry.name);
        }
        // Files the user put there keep the folder, and so does what of ours could not go
        // (already reported).
        if (!report_.user_files.empty()) {
            std::sort(report_.user_files.begin(), report_.user_files.end());
            return;
        }
        if (!ours_left.empty()) return;
        std::string error;
        if (!report_.at_restart.empty()) {
            // Removed after the scheduled file, once the folder is empty.
            if (p_.remove_at_restart(dir, error))
                report_.at_restart.push_back({"installation folder", dir});
            else
                report_.failed.push_back({dir, error});
            return;
        }
        if (p_.remove_empty_directory(dir, error))
            report_.removed.push_back({"installation folder", dir});
        else
            report_.failed.push_back({dir, error});
    }

    Platform& p_;
    const Config& cfg_;
    const UninstallRequest& request_;
    UninstallReport report_;
};

void append_list(std::string& text, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) text += "\n\u2022 " + line;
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
        lines.push_back(count == 1 ? what : what + "s (" + std::to_string(count) + ")");
    return lines;
}

std::vector<std::string> kept_lines(const std::vector<KeptItem>& items) {
    std::vector<std::string> lines;
    for (const KeptItem& item : items) lines.push_back(item.path + ": " + item.reason);
    return lines;
}

}  // namespace

std::vector<std::string> installer_written_files(const Config& cfg, bool desktop_entry_icon) {
    std::vector<std::string> names{"Uninstall_" + cfg.app_name + ".vbs",
                                   "Uninstall_" + cfg.app_name + ".bat"};
    if (desktop_entry_icon) names.push_back(cfg.app_name + ".png");
    return names;
}

UninstallReport uninstall_installation(const UninstallRequest& request, const Config& cfg) {
    try {
        return Removal(platform(), cfg, request).run();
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

bool uninstall_incomplete(const UninstallReport& report) { return !report.failed.empty(); }

std::string uninstall_summary(const UninstallReport& report, const Config& cfg) {
    std::string text;
    if (uninstall_incomplete(report))
        text = cfg.app_name + " could not be removed completely.";
    else if (report.removed.empty() && report.at_restart.empty())
        text = "Nothing of " + cfg.app_name + " was left to remove; it is no longer installed.";
    else
        text = cfg.app_name + " has been removed from this computer.";

    if (!report.removed.empty()) {
        text += "\n\nRemoved:";
        append_list(text, removed_lines(report.removed));
    }
    if (!report.at_restart.empty()) {
        text +=
            "\n\nRemoved when the computer restarts (a running program cannot delete its "
            "own file):";
        std::vector<std::string> lines;
        for (const RemovedItem& item : report.at_restart) lines.push_back(item.path);
        append_list(text, lines);
    }
    if (!report.failed.empty()) {
        text += "\n\nCould not be removed:";
        append_list(text, kept_lines(report.failed));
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
