// Recognising an installation: whether the running program's folder is an installation of
// the product (by its uninstall entry or by the uninstall script the installer wrote), and
// what the uninstaller does first about it. The removal (uninstall_removal.h) acts only on a
// folder recognised here, through the handle opened here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "digest/digest.h"
#include "installer/sysops/config.h"
#include "installer/sysops/platform.h"

namespace varnel {

struct UninstallRequest {
    // The running program's own file; its folder is the installation folder. The program
    // file there is removed only while it is the running program's image.
    std::string program_path;
    // The files shipped beside the program, as the build recorded them: relative to the
    // installation folder ('/' between folders), with their digests. Each is removed only
    // while its content still has the recorded digest.
    std::vector<qor::ShippedFile> payload_files;
    // Whether the shortcuts' icon "<APP_NAME>.png" was written beside the program (as the
    // platform's shell_link_icon_beside_program says).
    bool desktop_entry_icon = false;
    // The exact bytes the installer writes into that icon file; the file is removed only
    // while it holds them.
    std::string desktop_entry_icon_bytes;
};

// Something that stayed, and why.
struct KeptItem {
    std::string path;
    std::string reason;
};

// How the program's folder was recognised as an installation of the product.
enum class InstallationKind {
    None,        // not an installation: nothing may be removed
    Registered,  // an uninstall entry's InstallLocation names this folder
    Scripted,    // the folder holds the uninstall script the installer wrote for this program
    Moved,       // that script names this program at a place that no longer exists
};

// The installation folder, opened once (a link in its place is refused) and kept open until
// the removal is done, so that a folder swapped for a link meanwhile is never walked into.
struct InstallationCheck {
    InstallationKind kind = InstallationKind::None;
    std::string install_dir;
    std::string old_dir;  // Moved: where the installer put it
    std::string reason;   // None: why the folder is not an installation
    std::string copy_of;  // None: the installation folder this folder is a copy of, if one
    std::vector<KeptItem> unreadable_entries;  // uninstall entries that could not be read
    std::shared_ptr<FolderHandle> folder;
    bool writable = false;  // whether this process may remove entries in the folder
};

// Establishes whether the running program's folder is an installation of the product: an
// uninstall entry (either root) whose InstallLocation names this folder as the platform
// compares paths, or the installer's uninstall script in the folder naming a program in this
// very folder (by its folder and name: a hard-linked copy holds the same file). A script that
// names a program whose place still exists makes the folder a copy of that installation
// (copy_of); one whose place is gone makes it that installation, moved, unless an uninstall
// entry names another existing folder that holds the program (then it is a copy of that one).
// Never throws.
InstallationCheck check_installation(const UninstallRequest& request,
                                     const Config& cfg = shipped_config());

// What the uninstaller does first, once the folder was checked.
enum class UninstallerStep {
    NotAnInstallation,    // one box says so; nothing is removed
    AskForRights,         // the folder cannot be changed: hand over to an elevated copy
    NoWayToAskForRights,  // ... and there is no elevation tool: one box says so
    AskTheQuestion,       // go on: ask, then remove
};
// `elevated`: this process is already the elevated copy (it never hands over again).
UninstallerStep uninstaller_first_step(const InstallationCheck& check, bool elevated);

}  // namespace varnel
