// Uninstallation: removes what the installer put on the machine, each item only when it is
// this installation's, and tells what happened. Written once over the platform layer; the
// uninstaller's window (uninstaller_dialogs.h) asks first and shows the summary.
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

// What the uninstaller does first, once the folder was checked.
enum class UninstallerStep {
    NotAnInstallation,    // one box says so; nothing is removed
    AskForRights,         // the folder cannot be changed: hand over to an elevated copy
    NoWayToAskForRights,  // ... and there is no elevation tool: one box says so
    AskTheQuestion,       // go on: ask, then remove
};
// `elevated`: this process is already the elevated copy (it never hands over again).
UninstallerStep uninstaller_first_step(const InstallationCheck& check, bool elevated);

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

// The uninstaller's question, its window titles and its closing message.
std::string uninstall_question_title(const Config& cfg = shipped_config());
std::string uninstall_question(const std::string& install_dir,
                               const Config& cfg = shipped_config());
std::string uninstall_summary_title();
// The closing box's title for `report`: "Uninstall finished", or a title saying it stopped.
std::string uninstall_summary_title(const UninstallReport& report,
                                    const Config& cfg = shipped_config());
// The one box of a folder that is not an installation: nothing was removed.
std::string not_installation_title(const Config& cfg = shipped_config());
std::string not_installation_message(const InstallationCheck& check,
                                     const Config& cfg = shipped_config());
// The box shown when the folder needs administrator rights that could not be had:
// `tool_missing` when there is no way to ask, else the request was refused or failed.
std::string rights_needed_message(const std::string& install_dir, bool tool_missing,
                                  const Config& cfg = shipped_config());
// The box shown when the elevated run was refused: the rights were not given.
std::string rights_refused_message(const std::string& install_dir,
                                   const Config& cfg = shipped_config());
std::string uninstall_summary(const UninstallReport& report, const Config& cfg = shipped_config());

// Whether the summary reports anything that could not be removed (or read), or nothing was
// removed because the folder is not an installation.
bool uninstall_incomplete(const UninstallReport& report);

}  // namespace varnel
