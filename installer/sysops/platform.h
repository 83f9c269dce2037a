// The small platform layer below the installer's system operations. Every facility that the
// operations need goes through this interface; the operations' own rules (which variable is
// read first, what falls back to what, in which order things are written) live above it in
// sysops.cpp and are the same on every platform.
//
// Implementations: Windows (platform_win.cpp, Win32), POSIX (platform_posix.cpp, this
// machine's stand-in) and a fake for tests (testing/fake_platform.h).
// All paths and texts are UTF-8. Free of Qt.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "digest/digest.h"
#include "installer/sysops/file_copies.h"

namespace varnel {

// The two registry roots that the uninstall entry may go under.
enum class RegistryRoot { LocalMachine, CurrentUser };

// An open registry key, held against other installers from its opening until it is destroyed
// (a second one waits). Each write returns false on failure. Where the key can be written
// whole (POSIX: one file), the writes are gathered and commit() puts them in place in one
// replacement; elsewhere each write goes in at once and commit() only reports success.
class RegistryKey {
  public:
    virtual ~RegistryKey() = default;
    virtual bool set_string(const std::string& name, const std::string& value) = 0;  // REG_SZ
    virtual bool set_dword(const std::string& name, std::uint32_t value) = 0;        // REG_DWORD
    virtual bool commit() { return true; }
};

// A folder held against other runs of the installer until this goes.
class FolderHold {
  public:
    virtual ~FolderHold() = default;
};

// What stands at a path, a link not followed.
enum class EntryKind { Missing, File, Folder, Link, Other };

// One entry of a folder's listing.
struct DirectoryEntry {
    std::string name;
    EntryKind kind = EntryKind::Other;  // a link is Link, not what it points at
    bool operator==(const DirectoryEntry&) const = default;
};

// The outcome of reading one string value of a registry key. Failed: the key is there but
// could not be read (the reader puts the system's description into the value's place).
enum class RegistryRead { NoKey, NoValue, Found, Failed };

// An elevated relaunch of the installer.
struct ElevatedStart {
    std::string executable;              // full path of the running installer
    std::vector<std::string> arguments;  // the arguments, the marker "--elevated" last
    std::string windows_parameters;      // the same arguments as one Windows parameter text
};

// How an elevated run ended.
struct ElevatedRun {
    enum class Outcome {
        Finished,    // it ran; exit_code is its own
        Refused,     // the rights were not given (the prompt was dismissed or failed)
        NotStarted,  // the elevation tool could not be started, or the run was killed
    };
    Outcome outcome = Outcome::NotStarted;
    int exit_code = 0;
};

// What a shortcut points at; all four are final (no defaults applied below this layer).
struct ShellLink {
    std::string target;        // the file the link starts
    std::string link_path;     // the link file to write (an existing one is replaced)
    std::string working_dir;   // the link's working folder
    std::string icon;          // icon file; empty: the link sets no icon
    std::string display_name;  // the product name, for platforms whose links carry one
};

// A folder opened once, without following a link in its place. Every operation names an entry
// directly inside it and never follows a link standing at that name, so that a folder swapped
// for a link after it was opened is never walked into (POSIX: openat/unlinkat/fstatat on the
// folder's descriptor; Windows: the folder held open, reparse points refused).
class FolderHandle {
  public:
    virtual ~FolderHandle() = default;
    // The path the folder was opened by, for messages.
    virtual const std::string& path() const = 0;
    // What stands at `name`, a link not followed.
    virtual EntryKind entry_kind(const std::string& name) = 0;
    // The folder's entries ("." and ".." left out); throws on error.
    virtual std::vector<DirectoryEntry> list() = 0;
    // The sub-folder `name`; nullptr with the reason when no folder (a link, a file) is there.
    virtual std::unique_ptr<FolderHandle> open_folder(const std::string& name,
                                                      std::string& error) = 0;
    // Hands the content of the regular file `name`, in pieces, to `sink` when it holds at most
    // `limit` bytes; false with the reason for anything else (a link, a FIFO, a device, a
    // larger file). Never blocks.
    using ChunkSink = std::function<void(const char* data, std::size_t size)>;
    virtual bool read_chunks(const std::string& name, std::uintmax_t limit, std::string& error,
                             const ChunkSink& sink) = 0;
    // The content of the regular file `name` when it holds at most `limit` bytes, as read_chunks
    // reads it; nullopt with the reason otherwise.
    std::optional<std::string> read_file(const std::string& name, std::uintmax_t limit,
                                         std::string& error);
    // The digest of the regular file `name`'s content; nullopt with the reason otherwise.
    std::optional<qor::Digest> file_digest(const std::string& name, std::string& error);
    // The size of the regular file `name` from its record, nothing read; nullopt for anything
    // else (missing, a link, a folder, a FIFO or a device).
    virtual std::optional<std::uintmax_t> file_size(const std::string& name) = 0;
    // Whether this folder still stands at path(): the same folder, no link in its place.
    virtual bool still_at_path() = 0;
    // Forcibly ends every process, never the calling one, whose program file is the regular
    // file `name` in this folder and which was started from this folder (POSIX: /proc/PID/exe
    // is that file, device and inode, reached through this folder; each process held by a
    // pidfd while it is checked again and signalled; Windows: the image asked of the process
    // through the handle that ends it is that file, in this folder). A link standing at `name`
    // is no program file: nothing is ended for it. Waits a little for each to be gone. False
    // when the running processes could not be looked at.
    virtual bool end_processes_of_program(const std::string& name) = 0;
    // Whether the file `name` is the running program's own image (POSIX: the same file as
    // /proc/self/exe, which stays the running image when the path was replaced; Windows: the
    // same file as the one the program was started from, told by identity, as the image may
    // have been renamed and another file put at its name).
    virtual bool is_running_program(const std::string& name) = 0;
    // Removes the file or the link `name` itself.
    virtual bool remove_file(const std::string& name, std::string& error) = 0;
    // Removes the empty sub-folder `name`; a link there is not removed.
    virtual bool remove_folder(const std::string& name, std::string& error) = 0;
    // Whether this process may create and remove entries in the folder.
    virtual bool writable() = 0;
    // The program that the shortcut file `name` starts (Windows: the shell link's target;
    // POSIX: the first word of the desktop entry's Exec); nullopt when it is no readable
    // shortcut.
    virtual std::optional<std::string> shortcut_target(const std::string& name) = 0;
};

class Platform {
  public:
    virtual ~Platform() = default;

    // --- rights and processes ---------------------------------------------------------
    // True when the process has administrator rights; may throw (the caller treats that
    // as false).
    virtual bool is_user_admin() = 0;
    // The process's command-line arguments after the program name, in order.
    virtual std::vector<std::string> process_arguments() = 0;
    // Full path of the running program's own executable.
    virtual std::string executable_path() = 0;
    // Starts the program elevated (Windows: the "runas" verb; POSIX: pkexec). Does not wait.
    // False when the start failed or was refused; the caller does not look at it.
    virtual bool start_elevated(const ElevatedStart& start) = 0;
    // Runs the program elevated as start_elevated starts it and waits until it has ended.
    virtual ElevatedRun run_elevated(const ElevatedStart& start) = 0;
    // Ends the current process with the exit code. The fake records the code and returns.
    virtual void exit_process(int code) = 0;
    // Ends the processes of the program file `name` in `folder` (through
    // FolderHandle::end_processes_of_program); tests put a record in its place.
    virtual bool end_processes_of_program(FolderHandle& folder, const std::string& name) {
        return folder.end_processes_of_program(name);
    }
    // Gives the local Users group full control of `path`, inherited by new entries and
    // applied to what is inside. Waits at most `timeout`, then ends the tool. False on any
    // failure.
    virtual bool grant_users_full_control(const std::string& path,
                                          std::chrono::milliseconds timeout) = 0;
    // Blocks the calling thread.
    virtual void sleep_for(std::chrono::milliseconds duration) = 0;

    // --- environment and paths ---------------------------------------------------------
    // The value of an environment variable; nullopt when it is unset (an empty value is a
    // value). POSIX answers some unset Windows variables with their local equivalents.
    virtual std::optional<std::string> get_env(const std::string& name) = 0;
    // The separator that a path join inserts ('\\' on Windows, '/' elsewhere).
    virtual char path_separator() const = 0;
    // Whether `c` ends a path part ('\\' and '/' on Windows, '/' elsewhere).
    virtual bool is_path_separator(char c) const = 0;
    // `path` made absolute against the current folder and cleaned of "." and ".." parts,
    // doubled and trailing separators, with the platform's separators. An absolute path is
    // returned exactly as given; so is a relative one when the current folder cannot be read.
    virtual std::string absolute_path(const std::string& path) = 0;
    // The folders from a Start-menu base down to its programs folder
    // (Windows: Microsoft, Windows, Start Menu, Programs; POSIX: applications).
    virtual std::vector<std::string> start_menu_programs_subpath() const = 0;

    // --- files and folders ---------------------------------------------------------------
    // The three tests below follow links (symbolic links, and junctions on Windows) to their
    // end: a link to a regular file is a regular file, a dangling one is nothing at all.
    // entry_kind is the test that does not follow.
    virtual bool exists(const std::string& path) = 0;  // a file or a folder
    virtual bool is_directory(const std::string& path) = 0;
    virtual bool is_regular_file(const std::string& path) = 0;
    // Whether `path` itself is a symbolic link (dangling or not), without following it.
    bool is_link(const std::string& path) { return entry_kind(path) == EntryKind::Link; }
    // The size in bytes of the regular file at `path`, links followed. nullopt with the
    // system's description in `error` when there is none or it cannot be read.
    virtual std::optional<std::uintmax_t> file_size(const std::string& path,
                                                    std::string& error) = 0;
    // The folder's entries ("." and ".." left out), in the order the system lists them;
    // throws on error.
    virtual std::vector<DirectoryEntry> list_directory(const std::string& path) = 0;
    // Creates the folder and every missing parent; an existing folder is no error. On
    // failure returns false and puts the system's description of the error into `error`.
    virtual bool create_directories(const std::string& path, std::string& error) = 0;
    // Removes a file, or a link itself (never what it points at; on Windows also a link to
    // a folder or a junction). On failure returns false and puts the system's description of
    // the error into `error`.
    virtual bool remove_file(const std::string& path, std::string& error) = 0;
    // Writes `bytes` to a new, uniquely named file in the same folder and renames it over
    // `path`, so that whatever stood at `path` (also a link planted there) is replaced and
    // never written through. False on failure; the temporary file does not stay behind.
    virtual bool replace_file(const std::string& path, std::string_view bytes) = 0;

    // --- the payload copies ----------------------------------------------------------------
    // Opens `src`, then a new file beside `dst`, for a copy of one file in chunks; throws when
    // either cannot be opened.
    virtual std::unique_ptr<ChunkedFileCopy> open_chunked_copy(const std::string& src,
                                                               const std::string& dst) = 0;
    // Holds the existing folder `path` against other runs of the installer that hold it
    // (POSIX: flock on the folder; Windows: a mutex named after the folder's identity); with `wait`
    // false, nullptr at once when another run holds it. nullptr with the reason when the folder
    // cannot be opened. Where the platform has no such hold, an empty one is given.
    virtual std::unique_ptr<FolderHold> hold_folder(const std::string& path, bool wait,
                                                    std::string& error) {
        (void)path, (void)wait, (void)error;
        return std::make_unique<FolderHold>();
    }
    // A writer for copying files into the tree below `dst_root` (made with its parents on the
    // first copy when it is missing).
    virtual std::unique_ptr<TreeWriter> make_tree_writer(const std::string& dst_root) = 0;

    // --- shell links and registry ------------------------------------------------------
    // Writes a shortcut (Windows: a shell link through IShellLinkW; POSIX: a desktop
    // entry). No command text is built. False on failure.
    virtual bool write_shell_link(const ShellLink& link) = 0;
    // Whether a shortcut's icon is written beside the program it starts, as
    // "<display name>.png" (POSIX: desktops show no icon from a program file; Windows: the link
    // takes the icon from the program itself).
    virtual bool shell_link_icon_beside_program() const = 0;
    // The exact bytes of that icon file; nullopt where none is written or it cannot be made.
    virtual std::optional<std::string> shell_link_icon_bytes() { return std::nullopt; }
    // Opens `path` below `root`, creating it and missing keys above it; nullptr on failure.
    virtual std::unique_ptr<RegistryKey> create_registry_key(RegistryRoot root,
                                                             const std::string& path) = 0;

    // --- removal (the uninstaller) -------------------------------------------------------
    // What stands at `path`; a link (symbolic link, junction) is reported as Link, never
    // followed.
    virtual EntryKind entry_kind(const std::string& path) = 0;
    // Removes an empty folder; false with the system's description when it is not empty
    // or cannot be removed.
    virtual bool remove_empty_directory(const std::string& path, std::string& error) = 0;
    // Whether a running program can remove its own file (POSIX: yes; Windows: no, the file
    // is in use until the process ends).
    virtual bool running_program_removable() const = 0;
    // Whether two existing paths name the same file or folder, reached through different
    // names (links, a folder under two names). False when either is missing.
    virtual bool same_file(const std::string& a, const std::string& b) = 0;
    // Has the file, or the folder once it is empty, removed at the next restart of the
    // computer (Windows: MoveFileExW with MOVEFILE_DELAY_UNTIL_REBOOT, which needs
    // administrator rights). False with the system's description where it cannot be done.
    virtual bool remove_at_restart(const std::string& path, std::string& error) = 0;
    // The program that the shortcut at `link_path` starts (Windows: the shell link's target;
    // POSIX: the first word of the desktop entry's Exec); nullopt when it is no readable
    // shortcut.
    virtual std::optional<std::string> read_shell_link_target(const std::string& link_path) = 0;
    // Reads the string value `name` of the existing key `path` below `root` (in the view the
    // installer writes to) without creating anything.
    virtual RegistryRead read_registry_string(RegistryRoot root, const std::string& path,
                                              const std::string& name, std::string& value) = 0;
    // Deletes the key with its values and sub-keys, in the view the installer writes to. A
    // missing key counts as deleted. False with the system's description on failure.
    virtual bool delete_registry_key(RegistryRoot root, const std::string& path,
                                     std::string& error) = 0;

    // --- this installation only (the uninstaller) -----------------------------------------
    // Opens the folder at `path`; a link (or reparse point) in place of the folder itself is
    // refused, links on the way to it are followed. nullptr with the reason on failure.
    virtual std::unique_ptr<FolderHandle> open_folder(const std::string& path,
                                                      std::string& error) = 0;
    // Whether two paths name the same place as the platform compares path text (Windows:
    // letter case of every alphabet ignored, '/' as '\', a "\\?\" prefix, "." parts and
    // trailing separators make no difference; POSIX: only "." parts and trailing separators).
    virtual bool same_path_text(const std::string& a, const std::string& b) = 0;
    // Whether the process can ask for administrator rights (POSIX: pkexec is there).
    virtual bool elevation_available() = 0;
    // --- checking what was installed -----------------------------------------------------
    // The digest of the content of the regular file at `path` (links followed); nullopt with
    // the system's description in `error` when it cannot be read.
    virtual std::optional<qor::Digest> file_digest(const std::string& path, std::string& error) = 0;
};

// The platform that the operations use: the one set with set_platform, else this
// machine's native one (created on first use).
Platform& platform();
// Installs `p` (not owned; it must outlive its use) as the current platform; nullptr goes
// back to the native one. For tests.
void set_platform(Platform* p);
// This machine's native implementation (platform_posix.cpp or platform_win.cpp).
std::unique_ptr<Platform> make_native_platform();

// Installs a platform for the lifetime of a scope (tests).
class ScopedPlatform {
  public:
    explicit ScopedPlatform(Platform& p) { set_platform(&p); }
    ~ScopedPlatform() { set_platform(nullptr); }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;
};

}  // namespace varnel
