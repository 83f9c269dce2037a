/*
 * Decides once whether the running program's folder is an installation of the product. Recognition
 * opens the folder, then reads InstallLocation under both registry roots. Without a match, it
 * reads the uninstall script in the folder and compares the program it names with the running one,
 * by folder and name. Every refusal clears the kind and drops the folder handle, so later steps
 * have nothing to act on. check_installation turns any exception into such a refusal, and
 * uninstaller_first_step maps the result and the process's rights to the first step.
 */
#include "installer/sysops/uninstall_recognition.h"

#include <exception>
#include <optional>

#include "installer/sysops/path_join.h"
#include "installer/sysops/sysops.h"
#include "installer/sysops/uninstall_script.h"
#include "installer/sysops/uninstall_shared.h"

namespace varnel {
namespace {

// The installation's identity, from the registration the installer made.
class Recognition {
  public:
    // Holds references only and is meant for a single run(), since run moves `check_` out.
    Recognition(Platform& p, const Config& cfg, const UninstallRequest& request)
        : p_(p), cfg_(cfg), request_(request) {}

    InstallationCheck run() {
        check_.install_dir = parent_folder(p_, request_.program_path);
        // With no known folder, nothing is opened and nothing is read.
        if (check_.install_dir.empty()) return refuse("the program's folder is not known");
        std::string error;
        check_.folder = p_.open_folder(check_.install_dir, error);
        if (!check_.folder) return refuse("the folder cannot be opened: " + error);
        // Recorded here and read later by uninstaller_first_step to decide whether rights must be
        // asked for.
        check_.writable = check_.folder->writable();

        // Both roots are always read, even after a match, so an unreadable entry in the second
        // root is still listed. Absent keys and values are ignored.
        for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
            std::string location;
            switch (p_.read_registry_string(root, cfg_.reg_uninstall_path, "InstallLocation",
                                            location)) {
                case RegistryRead::Found:
                    if (same_path(p_, location, check_.install_dir))
                        check_.kind = InstallationKind::Registered;
                    break;
                case RegistryRead::Failed:
                    check_.unreadable_entries.push_back(
                        {uninstall_entry_name(root, cfg_), location});
                    break;
                default:
                    break;
            }
        }
        // A registry match is enough, and the script is then not consulted.
        if (check_.kind != InstallationKind::None) return std::move(check_);

        const std::string script = uninstall_script_name(cfg_);
        if (check_.folder->entry_kind(script) == EntryKind::Missing)
            return refuse(
                "no uninstall entry names this folder, and it holds no uninstall "
                "script of " +
                cfg_.app_name);
        // The read is capped at kLargestUninstallScript. A failed read and a script that names no
        // program are refused alike.
        const auto bytes = check_.folder->read_file(script, kLargestUninstallScript, error);
        const auto program = bytes ? uninstall_script_program(*bytes) : std::nullopt;
        if (!program)
            return refuse("no uninstall entry names this folder, and its " + script +
                          " is not the one the installer writes");
        // The script names a program by its path. A hard-linked copy of the folder holds the
        // very same program file, so the file's identity tells nothing: its folder and name do.
        const std::string program_dir = parent_folder(p_, *program);
        // The folder and the file name must both match. For example, a script naming
        // "/opt/app/app" run from "/opt/app/app" gives Scripted. If it names "/opt/old/app" while
        // "/opt/old" still exists, this folder is a copy of that installation.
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
        // Looks at LocalMachine first and returns the first entry that is found, non-empty and not
        // this folder, and that holds a file with the running program's name.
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
        // Clearing the folder handle matters as well as the kind, because uninstaller_first_step
        // refuses on either.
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

}  // namespace

InstallationCheck check_installation(const UninstallRequest& request, const Config& cfg) {
    try {
        // An exception leaves a default check, with kind None and no folder, which
        // uninstaller_first_step turns into NotAnInstallation.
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
    // Already being the elevated copy, or already being admin, counts as having rights, so an
    // elevated process never hands over again.
    if (check.writable || elevated || is_admin()) return UninstallerStep::AskTheQuestion;
    return elevation_available() ? UninstallerStep::AskForRights
                                 : UninstallerStep::NoWayToAskForRights;
}

}  // namespace varnel
