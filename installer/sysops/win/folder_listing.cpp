/*
 * Turns Win32 attributes and find results into the platform's entry kinds, and finds the running
 * program's path. kind_of_attributes tests the bits in a fixed order, and list_folder classifies
 * each entry it finds with it.
 */
#include "installer/sysops/win/folder_listing.h"

#include "installer/sysops/win/unique_handle.h"
#include "installer/sysops/win/wide_text.h"

namespace varnel::win {

EntryKind kind_of_attributes(DWORD a) {
    if (a == INVALID_FILE_ATTRIBUTES) return EntryKind::Missing;
    // Tested before the directory bit: a junction carries both bits and so reads as Link, not
    // Folder.
    if ((a & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::Link;
    if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Folder;
    // Devices count as Other, not File.
    if ((a & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::Other;
    return EntryKind::File;
}

std::vector<DirectoryEntry> list_folder(const std::string& path) {
    std::wstring pattern = to_wide(path);
    // A separator is added only when one is missing, so "C:\" gives "C:\*" and "C:\dir" gives
    // "C:\dir\*".
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW entry{};
    const UniqueFindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                                 FindExSearchNameMatch, nullptr, 0));
    std::vector<DirectoryEntry> entries;
    if (!find.valid()) {
        const DWORD rc = GetLastError();
        if (rc == ERROR_FILE_NOT_FOUND) return entries;  // an empty drive root
        throw_system_error("Could not list " + path, rc);
    }
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..")
            entries.push_back({to_utf8(name), kind_of_attributes(entry.dwFileAttributes)});
    } while (FindNextFileW(find.get(), &entry));
    const DWORD rc = GetLastError();
    // A false FindNextFileW is the normal end only with ERROR_NO_MORE_FILES; any other error
    // throws, and the entries gathered so far are dropped.
    if (rc != ERROR_NO_MORE_FILES) throw_system_error("Could not list " + path, rc);
    return entries;
}

std::wstring own_program_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) throw_system_error("GetModuleFileNameW", GetLastError());
        // A result equal to the buffer size means the path was cut short, so the buffer is doubled
        // (260, then 520, and so on) and the call is repeated.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace varnel::win
