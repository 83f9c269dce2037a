// Uninstallation: removes what the installer put on the machine, each item only when it is
// this installation's, and reports what happened. Written once over the platform layer; the
// uninstaller's window (uninstaller_dialogs.h) asks first and shows the summary
// (uninstall_summary.h).
#pragma once

#include <string>
#include <vector>

#include "installer/sysops/config.h"
#include "installer/sysops/uninstall_recognition.h"

namespace varnel {

// Something removed, with what it is for the summary ("desktop shortcut").
struct RemovedItem {
    std::string what;
    std::string path;
};

struct UninstallReport {
    std::string install_dir;
    std::vector<RemovedItem> removed;     // gone now
    std::vector<RemovedItem> at_restart;  // removed when the computer restarts
    std::vector<KeptItem> failed;         // ours, but could not be removed
    std::vector<KeptItem> not_ours;       // found where ours would be, left alone
    std::vector<std::string> user_files;  // what keeps the installation folder (names)
    std::vector<KeptItem> changed;        // program files whose content is no longer installed
    // Shortcuts, script and entry kept because program files could not be removed.
    std::vector<KeptItem> kept_for_program;
    std::string not_installation;  // why nothing was removed; empty when the folder is one
    std::vector<KeptItem> unreadable_entries;  // uninstall entries that could not be read
    std::string moved_from;  // the folder's place at installation, when it was moved
    // Moved: how many uninstall entries and shortcuts of that old place were removed.
    int old_place_entries_removed = 0;
    int old_place_shortcuts_removed = 0;
    // The folder at the installation's path is no longer the one that was checked (swapped
    // for a link or another folder): nothing was removed or ended.
    bool folder_replaced = false;
};

// The names, in the installation folder, of the files the installer writes there besides the
// payload: the uninstall script, and on POSIX the icon. (An older script, Uninstall_*.bat, is
// deleted by the installer: one that stands there later was not put there by it.)
std::vector<std::string> installer_written_files(const Config& cfg, bool desktop_entry_icon);

// In a folder that `check` found to be an installation (otherwise nothing is touched and the
// report says why), and only while that folder still stands at its path (otherwise nothing
// is touched and the report says so): ends the other running copies of this program file
// started from this folder (never this process), then removes the payload files that still
// hold their installed content (size from the record first, then digest), and, when none of
// them had to stay, the running program's own file (or, where a running program cannot
// delete itself, schedules it for removal at the next restart). Only when no program file is
// left: the icon and the script beside the program while they hold what the installer
// writes, the desktop and Start-menu shortcuts that start this installation's program (and
// the product's Start-menu folder when it is then empty), and last the uninstall entry under
// either root that names this folder. A moved installation also takes the entry and the
// shortcuts of its old place while that place is still missing. Then the installation folder
// when nothing else is left in it. Every folder is walked through handles, no link followed.
// A failure with one item never stops the rest; what is already gone is not mentioned. Never
// throws.
UninstallReport uninstall_installation(InstallationCheck check, const UninstallRequest& request,
                                       const Config& cfg = shipped_config());
// check_installation, then the removal.
UninstallReport uninstall_installation(const UninstallRequest& request,
                                       const Config& cfg = shipped_config());

}  // namespace varnel
