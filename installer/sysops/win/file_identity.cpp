/*
 * Derives a file's identity from GetFileInformationByHandle by pairing the volume serial number
 * with the 64-bit file index. open_entry opens the entry itself with backup semantics, so folders
 * open too. identity_at uses it with attribute-only access and full sharing, and its handle closes
 * when the function returns.
 */
#include "installer/sysops/win/file_identity.h"

#include "installer/sysops/win/unique_handle.h"

namespace varnel::win {

std::optional<FileIdentity> identity_of(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
    // The two 32-bit halves form the index; for example, high 0x1 and low 0x2 give 0x100000002.
    return FileIdentity(info.dwVolumeSerialNumber,
                        (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
}

HANDLE open_entry(const std::wstring& path, DWORD access, DWORD share) {
    return CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

std::optional<FileIdentity> identity_at(const std::wstring& path, bool refuse_reparse_point) {
    const UniqueHandle h(open_entry(path, FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    if (!h.valid()) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    std::optional<FileIdentity> id;
    if (GetFileInformationByHandle(h.get(), &info) &&
        !(refuse_reparse_point && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0))
        id = FileIdentity(info.dwVolumeSerialNumber,
                          (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
    return id;
}

}  // namespace varnel::win
