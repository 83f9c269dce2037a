// The Windows platform: the real Win32 facilities behind the installer's system operations.
// Texts cross the boundary as UTF-8 and are converted to UTF-16 for every "W" call.
#include <windows.h>
// The Windows headers below build on windows.h, which must come first.
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "installer/sysops/platform.h"
#include "installer/sysops/win/entry_removal.h"
#include "installer/sysops/win/file_reading.h"
#include "installer/sysops/win/file_transfer.h"
#include "installer/sysops/win/folder_handle.h"
#include "installer/sysops/win/folder_hold.h"
#include "installer/sysops/win/folder_listing.h"
#include "installer/sysops/win/hidden_process.h"
#include "installer/sysops/win/path_compare.h"
#include "installer/sysops/win/process_list.h"
#include "installer/sysops/win/registry_key.h"
#include "installer/sysops/win/shell_link.h"
#include "installer/sysops/win/unique_handle.h"
#include "installer/sysops/win/wide_text.h"
#include "installer/sysops/windows_tool_args.h"

namespace varnel {
namespace {

using win::kind_of_attributes;
using win::to_utf8;
using win::to_wide;
using win::UniqueHandle;

// Stands for "no attributes": it is what GetFileAttributesW returns when a path can't be read, so
// every attribute helper here returns it for an empty or unreadable path.
constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

// Reads the attributes of the entry itself, without following any link or junction, so entry_kind
// can tell a link apart from what it points at.
DWORD attributes_of(const std::string& path) {
    if (path.empty()) return kNoAttributes;
    return GetFileAttributesW(to_wide(path).c_str());
}

// The attributes of what `path` names, links and junctions followed to their end: a dangling
// link names nothing. (GetFileAttributesW alone would describe the link itself.)
DWORD followed_attributes(const std::string& path) {
    // An empty path would become an empty wide string, so it is turned away before any system
    // call.
    if (path.empty()) return kNoAttributes;
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open folders as well as files. Without
    // FILE_FLAG_OPEN_REPARSE_POINT the open goes through links to their target. Asking only for
    // FILE_READ_ATTRIBUTES, with every share mode, lets the call succeed while others hold the
    // file open.
    const UniqueHandle handle(CreateFileW(to_wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                          nullptr));
    // The open fails for a missing path and for a dangling link, and both count as "nothing
    // there".
    if (!handle.valid()) return kNoAttributes;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = GetFileInformationByHandle(handle.get(), &info) != 0;
    return read ? info.dwFileAttributes : kNoAttributes;
}

bool ends_in_separator(const std::wstring& path) {
    return !path.empty() && (path.back() == L'\\' || path.back() == L'/');
}

// Keeps at least one character, so a lone "\" stays a root. "C:\a\\" becomes "C:\a".
std::wstring strip_trailing_separators(std::wstring path) {
    while (path.size() > 1 && ends_in_separator(path)) path.pop_back();
    return path;
}

bool is_wide_directory(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != kNoAttributes && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Creates `path` after its missing parents. A drive ("C:") or share root is never created.
DWORD create_directory_chain(const std::wstring& path) {
    // Trailing separators are dropped first so the parent cut below falls on the last real name.
    // An existing folder ends the recursion.
    const std::wstring folder = strip_trailing_separators(path);
    if (folder.empty() || is_wide_directory(folder)) return ERROR_SUCCESS;
    // For example, "C:\a\b" cuts to the parent "C:\a", which recurses to the parent "C:". That is
    // a drive and is not recursed into, so "C:\a" is created first and then "C:\a\b".
    const auto cut = folder.find_last_of(L"\\/");
    // cut > 0 keeps a path such as "\x" from recursing on an empty parent.
    if (cut != std::wstring::npos && cut > 0) {
        const std::wstring parent = folder.substr(0, cut);
        const bool drive = parent.size() == 2 && parent[1] == L':';
        if (!drive) {
            // The first failure further up the chain is returned unchanged, and nothing below it
            // is attempted.
            if (const DWORD rc = create_directory_chain(parent); rc != ERROR_SUCCESS) return rc;
        }
    }
    if (CreateDirectoryW(folder.c_str(), nullptr)) return ERROR_SUCCESS;
    const DWORD rc = GetLastError();
    // Someone else may have created it in between.
    if (rc == ERROR_ALREADY_EXISTS && is_wide_directory(folder)) return ERROR_SUCCESS;
    return rc;
}

// Share mode 0 keeps other openers out while the file is written. The disposition decides whether
// an existing file may be opened.
UniqueHandle open_for_writing(const std::wstring& path, DWORD disposition) {
    return UniqueHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Writes all of `bytes` and closes the file; false when any of it failed.
bool write_and_close(UniqueHandle file, std::string_view bytes) {
    // WriteFile takes a DWORD count, so the bytes go out in chunks of at most 1 GiB. For example,
    // 3 GiB is written as three 1 GiB calls.
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        // A short write counts as a failure and ends the loop.
        ok = WriteFile(file.get(), bytes.data() + done, chunk, &written, nullptr) &&
             written == chunk;
        done += written;
    }
    // The file is closed even after a failed write, and a failure to close also makes the result
    // false.
    return file.close() && ok;
}

class WinPlatform final : public Platform {
  public:
    // A load paired with a free. A missing library or function gives false, never an exception.
    bool is_user_admin() override {
        // Reached at run time so that a shell without the function counts as "no rights".
        HMODULE shell = LoadLibraryW(L"shell32.dll");
        if (shell == nullptr) return false;
        using IsUserAnAdminFn = BOOL(WINAPI*)();
        const auto fn = reinterpret_cast<IsUserAnAdminFn>(
            reinterpret_cast<void*>(GetProcAddress(shell, "IsUserAnAdmin")));
        const bool admin = fn != nullptr && fn() != FALSE;
        FreeLibrary(shell);
        return admin;
    }

    std::vector<std::string> process_arguments() override {
        int count = 0;
        // The array is allocated by the system and must be released with LocalFree once it has
        // been copied.
        wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
        if (argv == nullptr) win::throw_system_error("CommandLineToArgvW", GetLastError());
        std::vector<std::string> args;
        // Starts at 1 to skip the program name, matching what the POSIX version returns.
        for (int i = 1; i < count; ++i) args.push_back(to_utf8(argv[i]));
        LocalFree(argv);
        return args;
    }

    // The path comes from win::own_program_path and is converted to UTF-8.
    std::string executable_path() override { return to_utf8(win::own_program_path()); }

    bool start_elevated(const ElevatedStart& start) override {
        const std::wstring file = to_wide(start.executable);
        const std::wstring parameters = to_wide(start.windows_parameters);
        // The "runas" verb brings up the elevation prompt. The call does not wait for the program
        // to end.
        const HINSTANCE result = ShellExecuteW(nullptr, L"runas", file.c_str(), parameters.c_str(),
                                               nullptr, SW_SHOWNORMAL);
        // ShellExecuteW reports success by a value above 32.
        return reinterpret_cast<INT_PTR>(result) > 32;
    }

    ElevatedRun run_elevated(const ElevatedStart& start) override {
        const std::wstring file = to_wide(start.executable);
        const std::wstring parameters = to_wide(start.windows_parameters);
        // SEE_MASK_NOCLOSEPROCESS returns the process handle so it can be waited on.
        // SEE_MASK_NOASYNC makes the call complete before it returns.
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
        info.lpVerb = L"runas";
        info.lpFile = file.c_str();
        info.lpParameters = parameters.c_str();
        info.nShow = SW_SHOWNORMAL;
        if (!ShellExecuteExW(&info)) {
            // The user said No at the elevation prompt.
            if (GetLastError() == ERROR_CANCELLED) return {ElevatedRun::Outcome::Refused, 0};
            // Any other failure to start gives a default-built result.
            return {};
        }
        // The process handle is owned from here, so it is closed on every return below. With no
        // handle there is nothing to wait on.
        const UniqueHandle process(info.hProcess);
        if (!process.valid()) return {};
        // Blocks with no time limit until the elevated program exits.
        WaitForSingleObject(process.get(), INFINITE);
        DWORD code = 0;
        const bool known = GetExitCodeProcess(process.get(), &code) != 0;
        if (!known) return {};
        // The DWORD exit code is cast to int, so codes above INT_MAX come back negative.
        return {ElevatedRun::Outcome::Finished, static_cast<int>(code)};
    }

    // The C stdio buffers are flushed before the process ends.
    void exit_process(int code) override {
        std::fflush(nullptr);
        ExitProcess(static_cast<UINT>(code));
    }

    bool grant_users_full_control(const std::string& path,
                                  std::chrono::milliseconds timeout) override {
        // icacls runs from the system tool folder, without a window and within `timeout`. Success
        // needs it to have finished and to have returned 0.
        const win::HiddenRun run = win::run_hidden(win::system_tool_path(L"icacls.exe"),
                                                   icacls_grant_arguments(path), timeout);
        return run.finished && run.exit_code == 0;
    }

    void sleep_for(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(duration);
    }

    std::optional<std::string> get_env(const std::string& name) override {
        const std::wstring key = to_wide(name);
        // Starts with a 256-character buffer and grows it as the system asks.
        std::wstring value(256, L'\0');
        for (;;) {
            // Clears the last error so that a 0 result can be classified by the error code alone.
            SetLastError(ERROR_SUCCESS);
            const DWORD n = GetEnvironmentVariableW(key.c_str(), value.data(),
                                                    static_cast<DWORD>(value.size()));
            if (n == 0) {
                // 0 is both "unset" and "set to the empty text"; the error code tells them apart.
                if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
                return std::string();
            }
            // A return below the buffer size is the length of the text. For example, a
            // 300-character value first returns 301, the buffer grows to 301, and the second call
            // returns 300.
            if (n < value.size()) {
                value.resize(n);
                return to_utf8(value);
            }
            value.resize(n);  // n is the size needed, terminating null included
        }
    }

    char path_separator() const override { return '\\'; }
    // Windows accepts both separators, so both are treated as one.
    bool is_path_separator(char c) const override { return c == '\\' || c == '/'; }
    // The Start Menu folder parts, in order. They are presumably joined onto a base folder
    // elsewhere.
    std::vector<std::string> start_menu_programs_subpath() const override {
        return {"Microsoft", "Windows", "Start Menu", "Programs"};
    }

    std::string absolute_path(const std::string& path) override {
        // Absolute: a drive letter with its root (C:\dir) or a share (\\server\share). A path
        // from the current drive's root (\dir) or from a drive's current folder (C:dir) is
        // made absolute like any relative one.
        const bool drive_root = path.size() >= 3 && path[1] == ':' && is_path_separator(path[2]);
        // "\\server\share" begins with two separators of either kind.
        const bool share =
            path.size() >= 2 && is_path_separator(path[0]) && is_path_separator(path[1]);
        if (drive_root || share) return path;
        const std::wstring relative = to_wide(path);
        std::wstring full(MAX_PATH, L'\0');
        for (;;) {
            const DWORD n = GetFullPathNameW(relative.c_str(), static_cast<DWORD>(full.size()),
                                             full.data(), nullptr);
            // On failure the path comes back unchanged rather than throwing.
            if (n == 0) return path;
            if (n < full.size()) {
                full.resize(n);
                break;
            }
            full.resize(n);  // n is the size needed, terminating null included
        }
        // GetFullPathNameW resolves "." and ".." but keeps a trailing separator; a drive's root
        // keeps its own.
        while (full.size() > 3 && ends_in_separator(full)) full.pop_back();
        return to_utf8(full);
    }

    // Follows links, so a dangling link counts as not existing.
    bool exists(const std::string& path) override {
        return followed_attributes(path) != kNoAttributes;
    }

    bool is_directory(const std::string& path) override {
        const DWORD a = followed_attributes(path);
        return a != kNoAttributes && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }

    bool is_regular_file(const std::string& path) override {
        const DWORD a = followed_attributes(path);
        // Anything that is neither a folder nor a device counts as a regular file.
        return a != kNoAttributes && (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    }

    std::optional<std::uintmax_t> file_size(const std::string& path, std::string& error) override {
        // Opened only to read its attributes, through any link to what it points at.
        const UniqueHandle file(CreateFileW(to_wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                            nullptr));
        // The error text comes from the open's own error code, read before any other call can
        // overwrite it.
        if (!file.valid()) {
            error = win::system_error_text(GetLastError());
            return std::nullopt;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        const bool read = GetFileInformationByHandle(file.get(), &info) != 0;
        // The error code is captured at once, before the folder check below can make other calls.
        const DWORD rc = read ? ERROR_SUCCESS : GetLastError();
        // A folder opens successfully here, so it is refused with ERROR_DIRECTORY instead of
        // reporting a size.
        if (read && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            error = win::system_error_text(ERROR_DIRECTORY);
            return std::nullopt;
        }
        if (!read) {
            error = win::system_error_text(rc);
            return std::nullopt;
        }
        // The two 32-bit halves are joined. For example, a high of 1 and a low of 5 give
        // 4294967301.
        return (static_cast<std::uintmax_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    }

    std::vector<DirectoryEntry> list_directory(const std::string& path) override {
        return win::list_folder(path);
    }

    bool create_directories(const std::string& path, std::string& error) override {
        // An empty path is refused with ERROR_PATH_NOT_FOUND before any system call.
        const DWORD rc =
            path.empty() ? ERROR_PATH_NOT_FOUND : create_directory_chain(to_wide(path));
        if (rc == ERROR_SUCCESS) return true;
        error = win::system_error_text(rc);
        return false;
    }

    bool replace_file(const std::string& path, std::string_view bytes) override {
        const std::wstring target = to_wide(path);
        const auto cut = target.find_last_of(L"\\/");
        // The folder part keeps its trailing separator. A bare name gives an empty folder, so the
        // temporary file goes in the current folder.
        const std::wstring folder =
            cut == std::wstring::npos ? std::wstring() : target.substr(0, cut + 1);
        const std::wstring name = cut == std::wstring::npos ? target : target.substr(cut + 1);
        // Up to 16 temporary names are tried, moving on only when a name is already taken.
        for (int attempt = 0; attempt < 16; ++attempt) {
            // The temporary file sits beside the target, named
            // ".<name>.<pid>-<ticks>-<attempt>.tmp", so the final move stays on the same volume.
            const std::wstring temp =
                folder + L"." + name + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt) + L".tmp";
            // CREATE_NEW: never open (and write through) something that already stands there.
            UniqueHandle file = open_for_writing(temp, CREATE_NEW);
            if (!file.valid()) {
                if (GetLastError() == ERROR_FILE_EXISTS) continue;
                return false;
            }
            // A failed write leaves no temporary file behind.
            if (!write_and_close(std::move(file), bytes)) {
                DeleteFileW(temp.c_str());
                return false;
            }
            // Replaces whatever stands at the target, a link included, and never follows it.
            if (MoveFileExW(temp.c_str(), target.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return true;
            // A failed move also deletes the temporary file, and the target is left as it was.
            DeleteFileW(temp.c_str());
            return false;
        }
        return false;
    }

    std::unique_ptr<ChunkedFileCopy> open_chunked_copy(const std::string& src,
                                                       const std::string& dst) override {
        return win::open_chunked_copy(src, dst);
    }

    std::unique_ptr<FolderHold> hold_folder(const std::string& path, bool wait,
                                            std::string& error) override {
        return win::hold_folder(path, wait, error);
    }

    std::unique_ptr<TreeWriter> make_tree_writer(const std::string& dst_root) override {
        return win::make_tree_writer(dst_root);
    }

    // On Windows the icon is not written beside the program, unlike the POSIX desktop entries.
    bool shell_link_icon_beside_program() const override { return false; }

    bool write_shell_link(const ShellLink& link) override {
        // Every text field is converted to UTF-16 and handed to win::save_shell_link. The link's
        // display name is not passed.
        return win::save_shell_link(to_wide(link.target), to_wide(link.link_path),
                                    to_wide(link.working_dir), to_wide(link.icon));
    }

    std::unique_ptr<RegistryKey> create_registry_key(RegistryRoot root,
                                                     const std::string& path) override {
        return win::create_key(root, path);
    }

    EntryKind entry_kind(const std::string& path) override {
        // Uses attributes_of, which does not follow links, so a link reports its own kind.
        return kind_of_attributes(attributes_of(path));
    }

    bool remove_file(const std::string& path, std::string& error) override {
        // On failure the error text is read from GetLastError, so it describes the last system
        // call made by win::remove_file_or_link.
        if (win::remove_file_or_link(to_wide(path))) return true;
        error = win::system_error_text(GetLastError());
        return false;
    }

    bool remove_empty_directory(const std::string& path, std::string& error) override {
        // RemoveDirectoryW fails on a folder that still has entries.
        if (RemoveDirectoryW(to_wide(path).c_str())) return true;
        error = win::system_error_text(GetLastError());
        return false;
    }

    // The image of a running program is locked until the process ends.
    bool running_program_removable() const override { return false; }

    bool same_file(const std::string& a, const std::string& b) override {
        // The volume and the file's index identify it, whatever name reached it.
        const auto identity = [](const std::string& path) -> std::optional<std::string> {
            // Access 0 together with FILE_FLAG_BACKUP_SEMANTICS opens files and folders alike,
            // only to query them.
            const UniqueHandle h(CreateFileW(
                to_wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
            if (!h.valid()) return std::nullopt;
            BY_HANDLE_FILE_INFORMATION info{};
            if (!GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
            // The identity is built as "volume:indexHigh:indexLow".
            return std::to_string(info.dwVolumeSerialNumber) + ":" +
                   std::to_string(info.nFileIndexHigh) + ":" + std::to_string(info.nFileIndexLow);
        };
        const auto ia = identity(a);
        // If either path can't be opened, the result is false: a failed `a` stops here, and a
        // failed `b` gives an empty optional that never equals `ia`.
        return ia && ia == identity(b);
    }

    bool remove_at_restart(const std::string& path, std::string& error) override {
        // With a null target, MOVEFILE_DELAY_UNTIL_REBOOT marks the file for deletion at the next
        // restart. This may need administrator rights.
        if (MoveFileExW(to_wide(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
        error = win::system_error_text(GetLastError());
        return false;
    }

    std::optional<std::string> read_shell_link_target(const std::string& link_path) override {
        const std::wstring target = win::read_shell_link_target(to_wide(link_path));
        // An empty target is treated as "no target readable".
        if (target.empty()) return std::nullopt;
        return to_utf8(target);
    }

    RegistryRead read_registry_string(RegistryRoot root, const std::string& path,
                                      const std::string& name, std::string& value) override {
        return win::read_string(root, path, name, value);
    }

    bool delete_registry_key(RegistryRoot root, const std::string& path,
                             std::string& error) override {
        return win::delete_key(root, path, error);
    }

    std::unique_ptr<FolderHandle> open_folder(const std::string& path,
                                              std::string& error) override {
        return win::open_folder_handle(path, error);
    }

    bool same_path_text(const std::string& a, const std::string& b) override {
        return win::same_windows_path(to_wide(a), to_wide(b));
    }

    // The "runas" verb is always there to ask.
    bool elevation_available() override { return true; }

    std::optional<qor::Digest> file_digest(const std::string& path, std::string& error) override {
        // Opened for reading in sequence. Others may still read the file, but they can't write to
        // it while the digest is taken.
        const UniqueHandle file(CreateFileW(to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                                            nullptr));
        if (!file.valid()) {
            error = win::system_error_text(GetLastError());
            return std::nullopt;
        }
        qor::DigestBuilder digest;
        // Each block read is fed into the digest in order. The digest is finished only if the
        // whole file was read.
        const bool read = win::read_to_end(
            file.get(), error, [&](const char* data, std::size_t size) { digest.add(data, size); });
        if (!read) return std::nullopt;
        return digest.finish();
    }
};

}  // namespace

// Creates the Windows platform for callers of the shared Platform interface.
std::unique_ptr<Platform> make_native_platform() { return std::make_unique<WinPlatform>(); }

}  // namespace varnel
