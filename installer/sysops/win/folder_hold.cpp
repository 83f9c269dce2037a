/*
 * Keeps two installer runs out of one folder at once. hold_folder opens the folder, reads its file
 * identity and takes a named mutex built from that identity through HeldMutex. The returned
 * MutexHold owns both the folder handle and the mutex. Destroying it releases the mutex first,
 * since members are destroyed in reverse order, and closes the folder after.
 */
#include "installer/sysops/win/folder_hold.h"

#include <windows.h>

#include <string>
#include <utility>

#include "installer/sysops/win/file_identity.h"
#include "installer/sysops/win/named_mutex.h"
#include "installer/sysops/win/unique_handle.h"
#include "installer/sysops/win/wide_text.h"

namespace varnel::win {
namespace {

class MutexHold final : public FolderHold {
  public:
    MutexHold(UniqueHandle folder, std::unique_ptr<HeldMutex> mutex)
        : folder_(std::move(folder)), mutex_(std::move(mutex)) {}

  private:
    UniqueHandle folder_;  // the folder whose identity names the mutex stays open
    std::unique_ptr<HeldMutex> mutex_;
};

}  // namespace

std::unique_ptr<FolderHold> hold_folder(const std::string& path, bool wait, std::string& error) {
    // A link there is followed, as on POSIX: the hold is on the folder the files go into.
    UniqueHandle folder(CreateFileW(to_wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // A failed open and a failed identity read both end here, with the text of the last system
    // error.
    const auto identity = folder.valid() ? identity_of(folder.get()) : std::nullopt;
    if (!identity) {
        error = system_error_text(GetLastError());
        return nullptr;
    }
    // The two identity parts go into the name as decimal numbers, so every path reaching one
    // folder gives the same name; the Global prefix shares it across sessions.
    const std::wstring name = L"Global\\QorLumetInstallFolder-" + std::to_wstring(identity->first) +
                              L"-" + std::to_wstring(identity->second);
    DWORD failure = 0;
    auto mutex = HeldMutex::take(name, wait, failure);
    if (!mutex) {
        // failure stays 0 when another run holds the mutex and `wait` is false, and then `error`
        // is left untouched.
        if (failure != 0) error = system_error_text(failure);
        return nullptr;
    }
    return std::make_unique<MutexHold>(std::move(folder), std::move(mutex));
}

}  // namespace varnel::win
