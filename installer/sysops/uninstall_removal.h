// Uninstallation: removes what the installer put on the machine, each item only when it is
// this installation's, and tells what happened. Written once over the platform layer; the
// uninstaller's window (uninstaller_dialogs.h) asks first and shows the summary.
#pragma once

#include <string>
#include <vector>

#include "installer/sysops/config.h"

namespace varnel {

// On POSIX the installer also writes the application icon as "<APP_NAME>.png" beside the
// program, for its desktop entries.
#ifdef _WIN32
inline constexpr bool kDesktopEntryIconBesideProgram = false;
#else
inline constexpr bool kDesktopEntryIconBesideProgram = true;
#endif

struct UninstallRequest {
    // The running program's own file; its folder is the installation folder.
    std::string program_path;
    // The program's files as shipped in the payload, relative to the installation folder,
    // '/' between folders (known when the program is built).
    std::vector<std::string> payload_files;
    bool desktop_entry_icon = kDesktopEntryIconBesideProgram;
};

// Something removed, with what it is for the summary ("desktop shortcut").
struct RemovedItem {
    std::string what;
    std::string path;
};

// Something that stayed, and why.
struct KeptItem {
    std::string path;
    std::string reason;
};

struct UninstallReport {
    std::string install_dir;
    std::vector<RemovedItem> removed;     // gone now
    std::vector<RemovedItem> at_restart;  // removed when the computer restarts
    std::vector<KeptItem> failed;         // ours, but could not be removed
    std::vector<KeptItem> not_ours;       // found where ours would be, left alone
    std::vector<std::string> user_files;  // what keeps the installation folder (names)
};

// The names, in the installation folder, of the files the installer writes there besides the
// payload: the uninstall script, an older script of the same name, and on POSIX the icon.
std::vector<std::string> installer_written_files(const Config& cfg, bool desktop_entry_icon);

// Ends the other running copies of the program (never this process), then removes: the
// payload files, the scripts and the icon beside the program, the desktop and Start-menu
// shortcuts that start this installation's program (and the product's Start-menu folder
// when it is then empty), the uninstall entry under either root when it names this
// installation folder, the running program's own file (or, where a running program cannot
// delete itself, schedules it and then the emptied folder for removal at the next restart),
// and the installation folder when nothing else is left in it. A failure with one item never
// stops the rest; what is already gone is not mentioned. Never throws.
UninstallReport uninstall_installation(const UninstallRequest& request,
                                       const Config& cfg = shipped_config());

// The uninstaller's question, its window titles and its closing message.
std::string uninstall_question_title(const Config& cfg = shipped_config());
std::string uninstall_question(const std::string& install_dir,
                               const Config& cfg = shipped_config());
std::string uninstall_summary_title();
std::string uninstall_summary(const UninstallReport& report, const Config& cfg = shipped_config());

// Whether the summary reports anything that could not be removed.
bool uninstall_incomplete(const UninstallReport& report);

}  // namespace varnel
