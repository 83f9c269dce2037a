// The installer's system operations: elevation, ending running copies of the program,
// folders, access rights, shortcuts, uninstall registration, payload lookup, file removal
// and the installer icon file. Plain functions over the current platform (platform.h);
// every path is UTF-8 text. Free of Qt: the window-touching half of the icon lives in
// sysops_gui.h.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "installer/sysops/config.h"
#include "installer/sysops/platform.h"

namespace varnel {

// --- elevation and process control ----------------------------------------------------

// True when the process has administrator rights; every error gives false.
bool is_admin();

// Starts the installer again elevated with its own arguments (every "--elevated" left out)
// plus "--elevated" at the end, then ends this process with exit code 0 whatever the start
// did. Returns only where the platform's exit does not end the process (tests). Errors of
// reading the arguments or of the start reach the caller.
void run_as_admin_silent();

// Starts the running program again elevated with `process_args` (every "--elevated" left
// out) plus "--elevated"; does not wait and does not end this process. False when the start
// failed or was refused. Errors of the start reach the caller.
bool start_elevated_copy(const std::vector<std::string>& process_args);

// The relaunch's arguments: the process's arguments without any exact "--elevated", then
// "--elevated".
std::vector<std::string> elevation_arguments(const std::vector<std::string>& process_args);

// Forcibly ends every running process whose program file is the file at `program_path` (the
// installation's program, not any program of the same name elsewhere; never this process),
// then pauses 1.5 s; the pause is skipped when ending could not be attempted at all. The
// folder of `program_path` is opened once, a link in its place not followed, and the
// processes are ended through it (FolderHandle::end_processes_of_program). Never throws.
void close_process(const std::string& program_path);
// The same for the program file `name` in a folder already opened.
void close_process(FolderHandle& folder, const std::string& name);

// Runs the program again elevated like start_elevated_copy, and waits until that run has
// ended: its exit code, or that the rights were refused or the run could not be started.
ElevatedRun run_elevated_copy(const std::vector<std::string>& process_args);

// Whether this process can ask for administrator rights (POSIX: pkexec is installed). Never
// throws; an error gives false.
bool elevation_available();

// --- folders and files ---------------------------------------------------------------

// The folder proposed to the user (not created).
std::string get_default_install_dir(const Config& cfg = shipped_config());

// Creates `path` with its parents. On failure shows "Error" / "Could not create folder:\n"
// + path + "\n\n" + the system's text through the error reporter (which blocks until the
// user has closed the box) and returns false. A path holding a control character is refused
// the same way, without creating anything. An error of the reporter reaches the caller.
bool ensure_directory(const std::string& path);

// Shows an error box; blocks the calling thread until the user has closed it.
using ErrorReporter = std::function<void(const std::string& title, const std::string& message)>;
// Installs the reporter used by ensure_directory (the installer window provides one that
// shows a message box on the GUI thread; sysops_gui.h has it). An empty function restores
// the default, which writes the message to standard error.
void set_error_reporter(ErrorReporter reporter);

// Whether `path` names the root of a file system: "/" on POSIX, a drive's root ("C:\\",
// "C:") or a share's root ("\\\\server\\share") on Windows, also spelled with trailing
// separators or "." parts, or an existing folder that is the same folder as its root.
bool is_root_folder(const std::string& path);

// An existing desktop folder, or "".
std::string find_desktop_path(const Config& cfg = shipped_config());
// The desktop folder's names below a profile folder (PUBLIC, USERPROFILE), in the order tried.
std::span<const std::string_view> desktop_folder_names();

// The product's Start-menu folder (not created), or "".
std::string find_start_menu_path(const Config& cfg = shipped_config());
// The folders from a Start-menu base (PROGRAMDATA, APPDATA) down to the product's own folder.
std::vector<std::string> start_menu_folder_parts(const Config& cfg = shipped_config());

// Gives the Users group full control of `path` (only with ADMIN_MODE "installer_only" and
// GRANT_FOLDER_WRITE). Waits at most 120 s. Never throws.
void grant_users_write_access(const std::string& path, const Config& cfg = shipped_config());

// Deletes `path` when it names a regular file or a symbolic link (dangling or not; the link
// itself, never what it points at); folders and missing paths are left alone. Never throws.
void safe_unlink(const std::string& path);

// --- shortcuts --------------------------------------------------------------------------

// Writes a shortcut at `shortcut_path` that starts `target` in `working_dir` (empty: the
// target's folder) with the icon `icon` (empty: none), creating the shortcut's folder.
// True only when the shortcut exists afterwards. Never throws.
bool create_shortcut(const std::string& target, const std::string& shortcut_path,
                     const std::string& working_dir = "", const std::string& icon = "",
                     const Config& cfg = shipped_config());

// --- uninstall registration ------------------------------------------------------------

// Writes Uninstall_<APP_NAME>.vbs into `install_dir` (UTF-16LE with BOM, UTF-8 when that
// fails; each as a new file renamed over the name, so a link planted there is replaced and
// never written through), deletes an old Uninstall_<APP_NAME>.bat, and writes the uninstall entry's
// nine values in order, stopping silently at the first failing write; the key is held against
// other installers while it is written, and where it can be (POSIX) it is written whole in one
// replacement. Returns the script's path, also when it could not be written; `entry_written`
// (when given) learns whether the whole entry was written. Never throws.
std::string register_uninstaller(const std::string& install_dir, const std::string& exe_path,
                                 const Config& cfg = shipped_config(),
                                 bool* entry_written = nullptr);

// --- payload and icon ------------------------------------------------------------------

// The program file inside the payload and what is copied into the installation folder.
struct PayloadLocation {
    std::string exe_src;   // the program file
    std::string copy_src;  // the program file (one-file payload) or the program folder
};

// Finds the payload inside the extraction folder: the FOLDER_NAME folder, else the first
// listed sub-folder that holds EXE_FILENAME, else EXE_FILENAME directly in the folder
// (not tested). Listing errors fall through to that last answer.
PayloadLocation _find_embedded(const std::string& extraction_dir,
                               const Config& cfg = shipped_config());

// The file half of _apply_icon: on the first successful call writes the decoded ICON_B64 as
// "." + APP_NAME + "_setup_icon.ico" into TEMP (the current folder when TEMP is unset or
// empty) by a uniquely named file renamed over that name, and remembers the path for the
// whole process. Returns the remembered path, or nullopt while no write has succeeded.
// Never throws. Call on the GUI thread only.
std::optional<std::string> installer_icon_path(const Config& cfg = shipped_config());
// Forgets the remembered icon path (tests).
void reset_installer_icon_path();

}  // namespace varnel
