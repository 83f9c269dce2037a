#include "installer/sysops/win/folder_handle.h"

#include <windows.h>

#include <array>

#include "installer/sysops/win/entry_removal.h"
#include "installer/sysops/win/shell_link.h"
#include "installer/sysops/win/wide_text.h"

namespace varnel::win {
namespace {

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

// A name directly in the folder: no separator, not "." or "..".
bool plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("\\/") == std::string::npos;
}

EntryKind kind_of(DWORD a) {
    if (a == kNoAttributes) return EntryKind::Missing;
    if ((a & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::Link;
    if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Folder;
    if ((a & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::Other;
    return EntryKind::File;
}

// The volume and the file's index: what identifies a file whatever name reached it.
std::optional<std::pair<DWORD, ULONGLONG>> identity_of(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
    return std::make_pair(info.dwVolumeSerialNumber,
                          (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
}

// Opens `path` itself, a reparse point there not followed.
HANDLE open_entry(const std::wstring& path, DWORD access, DWORD share) {
    return CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

class WinFolder final : public FolderHandle {
  public:
    WinFolder(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    ~WinFolder() override { CloseHandle(handle_); }

    const std::string& path() const override { return path_; }

    EntryKind entry_kind(const std::string& name) override {
        if (!plain_name(name)) return EntryKind::Missing;
        return kind_of(GetFileAttributesW(child(name).c_str()));
    }

    std::vector<DirectoryEntry> list() override {
        std::wstring pattern = to_wide(path_) + L"\\*";
        WIN32_FIND_DATAW entry{};
        HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                       FindExSearchNameMatch, nullptr, 0);
        std::vector<DirectoryEntry> entries;
        if (find == INVALID_HANDLE_VALUE) {
            const DWORD rc = GetLastError();
            if (rc == ERROR_FILE_NOT_FOUND) return entries;
            throw std::runtime_error(path_ + ": " + system_error_text(rc));
        }
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..")
                entries.push_back({to_utf8(name), kind_of(entry.dwFileAttributes)});
        } while (FindNextFileW(find, &entry));
        const DWORD rc = GetLastError();
        FindClose(find);
        if (rc != ERROR_NO_MORE_FILES)
            throw std::runtime_error(path_ + ": " + system_error_text(rc));
        return entries;
    }

    std::unique_ptr<FolderHandle> open_folder(const std::string& name,
                                              std::string& error) override {
        if (!plain_name(name)) {
            error = "not a name inside the folder";
            return nullptr;
        }
        return open_folder_handle(path_ + "\\" + name, error);
    }

    std::optional<std::string> read_file(const std::string& name, std::uintmax_t limit,
                                         std::string& error) override {
        std::string bytes;
        if (!read_regular(name, limit, error,
                          [&](const char* data, std::size_t size) { bytes.append(data, size); }))
            return std::nullopt;
        return bytes;
    }

    std::optional<qor::Digest> file_digest(const std::string& name, std::string& error) override {
        qor::DigestBuilder builder;
        if (!read_regular(name, UINT64_MAX, error,
                          [&](const char* data, std::size_t size) { builder.add(data, size); }))
            return std::nullopt;
        return builder.finish();
    }

    bool is_running_program(const std::string& name) override {
        if (entry_kind(name) != EntryKind::File) return false;
        std::wstring own(32768, L'\0');
        const DWORD n = GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
        if (n == 0 || n >= own.size()) return false;
        own.resize(n);
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        HANDLE here = open_entry(child(name), 0, share);
        if (here == INVALID_HANDLE_VALUE) return false;
        HANDLE image = open_entry(own, 0, share);
        const auto a = identity_of(here);
        const auto b = image == INVALID_HANDLE_VALUE ? std::nullopt : identity_of(image);
        CloseHandle(here);
        if (image != INVALID_HANDLE_VALUE) CloseHandle(image);
        return a && a == b;
    }

    bool remove_file(const std::string& name, std::string& error) override {
        if (!plain_name(name)) {
            error = "not a name inside the folder";
            return false;
        }
        if (entry_kind(name) == EntryKind::Folder) {
            error = system_error_text(ERROR_ACCESS_DENIED);
            return false;
        }
        if (remove_file_or_link(child(name))) return true;
        error = system_error_text(GetLastError());
        return false;
    }

    bool remove_folder(const std::string& name, std::string& error) override {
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
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::wstring probe = to_wide(path_) + L"\\.uninstall-probe-" +
                                       std::to_wstring(GetCurrentProcessId()) + L"-" +
                                       std::to_wstring(attempt) + L".tmp";
            HANDLE file =
                CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                CloseHandle(file);
                return true;
            }
            if (GetLastError() != ERROR_FILE_EXISTS) return false;
        }
        return false;
    }

    std::optional<std::string> shortcut_target(const std::string& name) override {
        if (entry_kind(name) != EntryKind::File) return std::nullopt;
        const std::wstring target = read_shell_link_target(child(name));
        if (target.empty()) return std::nullopt;
        return to_utf8(target);
    }

  private:
    std::wstring child(const std::string& name) const { return to_wide(path_ + "\\" + name); }

    template <typename Sink>
    bool read_regular(const std::string& name, std::uintmax_t limit, std::string& error,
                      Sink&& sink) {
        if (entry_kind(name) != EntryKind::File) {
            error = "not a regular file";
            return false;
        }
        HANDLE file = open_entry(child(name), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
        if (file == INVALID_HANDLE_VALUE) {
            error = system_error_text(GetLastError());
            return false;
        }
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file, &size) || static_cast<std::uintmax_t>(size.QuadPart) > limit) {
            error = "larger than expected";
            CloseHandle(file);
            return false;
        }
        std::array<char, 1 << 16> buffer{};
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
                error = system_error_text(GetLastError());
                CloseHandle(file);
                return false;
            }
            if (got == 0) break;
            sink(buffer.data(), got);
        }
        CloseHandle(file);
        return true;
    }

    HANDLE handle_;
    std::string path_;
};

}  // namespace

std::unique_ptr<FolderHandle> open_folder_handle(const std::string& path, std::string& error) {
    std::string clean = path;
    while (clean.size() > 3 && (clean.back() == '\\' || clean.back() == '/')) clean.pop_back();
    const DWORD attributes = GetFileAttributesW(to_wide(clean).c_str());
    if (attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        error = "a link stands in place of the folder";
        return nullptr;
    }
    // Held open without FILE_SHARE_DELETE: nobody renames or replaces it while it is held. The
    // attributes are read again from what was opened.
    HANDLE h = open_entry(to_wide(clean), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (h == INVALID_HANDLE_VALUE) {
        error = system_error_text(GetLastError());
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) {
        error = system_error_text(GetLastError());
        CloseHandle(h);
        return nullptr;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        error = "a link stands in place of the folder";
        CloseHandle(h);
        return nullptr;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error = "no folder stands there";
        CloseHandle(h);
        return nullptr;
    }
    return std::make_unique<WinFolder>(h, clean);
}

}  // namespace varnel::win
