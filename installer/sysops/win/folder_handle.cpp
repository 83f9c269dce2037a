/*
 * Gives the installer a folder to work inside, through a handle held open for the object's whole
 * life. open_folder_handle trims trailing separators and refuses a reparse point twice: once by
 * the path's attributes and once by the opened handle's own attributes. It then wraps the handle
 * and the trimmed path in WinFolder. Each WinFolder operation takes a single plain name, builds
 * the child path from the stored path and classifies it by its attributes, so a link there reads
 * as Link. still_at_path compares identities, and is_running_program compares an entry's identity
 * with the image identity taken at start.
 */
#include "installer/sysops/win/folder_handle.h"

#include <windows.h>

#include "installer/sysops/win/entry_removal.h"
#include "installer/sysops/win/file_identity.h"
#include "installer/sysops/win/file_reading.h"
#include "installer/sysops/win/folder_listing.h"
#include "installer/sysops/win/own_image.h"
#include "installer/sysops/win/process_list.h"
#include "installer/sysops/win/shell_link.h"
#include "installer/sysops/win/unique_handle.h"
#include "installer/sysops/win/wide_text.h"

namespace varnel::win {
namespace {

// The value GetFileAttributesW gives when it cannot read a path; such a path is not refused by
// this check, and the open that follows reports the failure instead.
constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

// A name directly in the folder: no separator, not "." or "..".
bool plain_name(const std::string& name) {
    // Keeps every operation to direct children: "..\x", "a/b", "." or ".." would reach outside the
    // folder or the folder itself. Each method taking a name checks this first, either here or
    // through entry_kind, which reports such a name as Missing.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("\\/") == std::string::npos;
}

// Pairs the held handle with the trimmed path; operations go by path beneath it, while the handle
// keeps the folder in place and gives its identity.
class WinFolder final : public FolderHandle {
  public:
    WinFolder(UniqueHandle handle, std::string path)
        : held_(std::move(handle)), path_(std::move(path)) {}

    const std::string& path() const override { return path_; }

    EntryKind entry_kind(const std::string& name) override {
        if (!plain_name(name)) return EntryKind::Missing;
        // A missing child gives INVALID_FILE_ATTRIBUTES and so Missing; a link or junction gives
        // Link, because the reparse bit is tested before the directory bit.
        return kind_of_attributes(GetFileAttributesW(child(name).c_str()));
    }

    std::vector<DirectoryEntry> list() override { return list_folder(path_); }

    std::unique_ptr<FolderHandle> open_folder(const std::string& name,
                                              std::string& error) override {
        if (!plain_name(name)) {
            error = "not a name inside the folder";
            return nullptr;
        }
        // The child goes through the same checks as any folder, so a link standing at that name is
        // refused there.
        return open_folder_handle(path_ + "\\" + name, error);
    }

    std::optional<std::uintmax_t> file_size(const std::string& name) override {
        // Only a plain file gets a size; a link reads as Link and is given none.
        if (entry_kind(name) != EntryKind::File) return std::nullopt;
        // Read-attributes access with all three sharing flags, so the open does not get in the way
        // of anyone else using the file.
        const UniqueHandle file(open_entry(child(name), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
        if (!file.valid()) return std::nullopt;
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file.get(), &size)) return std::nullopt;
        return static_cast<std::uintmax_t>(size.QuadPart);
    }

    bool still_at_path() override {
        const auto held = identity_of(handle_);
        // True only when both identities are read and match; a held handle whose identity cannot
        // be read gives false rather than matching a missing identity at the path.
        return held && held == identity_at(to_wide(path_), true);
    }

    bool end_processes_of_program(const std::string& name) override {
        // A name that is not plain names no program in this folder, so there is nothing to end and
        // the call counts as done.
        if (!plain_name(name)) return true;
        return win::end_processes_of_program(handle_, child(name));
    }

    bool is_running_program(const std::string& name) override {
        if (entry_kind(name) != EntryKind::File) return false;
        // By the image's identity, never by its path: another file may stand there by now.
        const auto own = own_image_identity();
        const UniqueHandle here(
            open_entry(child(name), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
        const auto identity = here.valid() ? identity_of(here.get()) : std::nullopt;
        // When the start-up identity could not be read, own is nullopt and the answer is false,
        // even if the entry's identity also failed, where two nullopts would compare equal.
        return own && identity == own;
    }

    bool remove_file(const std::string& name, std::string& error) override {
        if (!plain_name(name)) {
            error = "not a name inside the folder";
            return false;
        }
        // A folder at the name is refused with the access-denied text before any removal is tried.
        if (entry_kind(name) == EntryKind::Folder) {
            error = system_error_text(ERROR_ACCESS_DENIED);
            return false;
        }
        if (remove_file_or_link(child(name))) return true;
        error = system_error_text(GetLastError());
        return false;
    }

    bool remove_folder(const std::string& name, std::string& error) override {
        // Anything but a folder fails with the not-a-directory text, including a link to one or a
        // name that is not plain (Missing); a folder that is not empty fails in RemoveDirectoryW
        // instead.
        if (entry_kind(name) != EntryKind::Folder) {
            error = system_error_text(ERROR_DIRECTORY);
            return false;
        }
        if (RemoveDirectoryW(child(name).c_str())) return true;
        error = system_error_text(GetLastError());
        return false;
    }

    // Tried: a file created and deleted again, as only the system knows every right.
    bool writable() override {
        // Up to 8 probe names, each carrying the process id and the attempt number, e.g.
        // ".uninstall-probe-4242-0.tmp". CREATE_NEW never opens an existing file, so a leftover
        // probe moves the loop to the next number. Any other failure answers false at once.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::wstring probe = to_wide(path_) + L"\\.uninstall-probe-" +
                                       std::to_wstring(GetCurrentProcessId()) + L"-" +
                                       std::to_wstring(attempt) + L".tmp";
            const UniqueHandle file(
                CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
            if (file.valid()) return true;  // deleted as it closes
            if (GetLastError() != ERROR_FILE_EXISTS) return false;
        }
        return false;
    }

    std::optional<std::string> shortcut_target(const std::string& name) override {
        if (entry_kind(name) != EntryKind::File) return std::nullopt;
        const std::wstring target = read_shell_link_target(child(name));
        // An empty target from the reader is reported as no target.
        if (target.empty()) return std::nullopt;
        return to_utf8(target);
    }

    // Joins with a backslash without checking the name; callers check it first with plain_name or
    // entry_kind.
    std::wstring child(const std::string& name) const { return to_wide(path_ + "\\" + name); }

    bool read_chunks(const std::string& name, std::uintmax_t limit, std::string& error,
                     const ChunkSink& sink) override {
        if (entry_kind(name) != EntryKind::File) {
            error = "not a regular file";
            return false;
        }
        const UniqueHandle file(
            open_entry(child(name), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE));
        if (!file.valid()) {
            error = system_error_text(GetLastError());
            return false;
        }
        LARGE_INTEGER size{};
        // An oversized file is refused before any byte is read, e.g. a 2048-byte file against a
        // limit of 1024. A failed size read is refused the same way, with the same text.
        if (!GetFileSizeEx(file.get(), &size) ||
            static_cast<std::uintmax_t>(size.QuadPart) > limit) {
            error = "larger than expected";
            return false;
        }
        return read_to_end(file.get(), error, sink);
    }

  private:
    // Must be declared before handle_, which is initialised from held_.get().
    const UniqueHandle held_;
    const HANDLE handle_ = held_.get();  // the folder, open for this handle's life
    std::string path_;
};

}  // namespace

std::unique_ptr<FolderHandle> open_folder_handle(const std::string& path, std::string& error) {
    // Trailing separators are trimmed, but a 3-character drive root keeps its own: "D:\apps\\"
    // becomes "D:\apps", while "C:\" stays as it is.
    std::string clean = path;
    while (clean.size() > 3 && (clean.back() == '\\' || clean.back() == '/')) clean.pop_back();
    const DWORD attributes = GetFileAttributesW(to_wide(clean).c_str());
    // A first refusal by path; the check on the opened handle below catches a link put there
    // between the two steps.
    if (attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        error = "a link stands in place of the folder";
        return nullptr;
    }
    // Held open without FILE_SHARE_DELETE: nobody renames or replaces it while it is held. The
    // attributes are read again from what was opened.
    UniqueHandle h(
        open_entry(to_wide(clean), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE));
    if (!h.valid()) {
        error = system_error_text(GetLastError());
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info)) {
        error = system_error_text(GetLastError());
        return nullptr;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        error = "a link stands in place of the folder";
        return nullptr;
    }
    // A plain file at the path is refused, since every operation above treats the path as a
    // folder.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error = "no folder stands there";
        return nullptr;
    }
    // The trimmed path is kept, so each child path gets exactly one separator.
    return std::make_unique<WinFolder>(std::move(h), clean);
}

}  // namespace varnel::win
