/*
 * Removes one entry by its attributes: RemoveDirectoryW for a folder reparse point, so the link
 * itself goes, and DeleteFileW for anything else.
 */
#include "installer/sysops/win/entry_removal.h"

#include <windows.h>

namespace varnel::win {

bool remove_file_or_link(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    const bool folder_link = a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                             (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return (folder_link ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str())) != 0;
}

}  // namespace varnel::win
