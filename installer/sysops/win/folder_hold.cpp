#include "installer/sysops/win/folder_hold.h"

#include <windows.h>

#include <string>
#include <utility>

#include "installer/sysops/win/file_identity.h"
#include "installer/sysops/win/unique_handle.h"
#include "installer/sysops/win/wide_text.h"

namespace varnel::win {
namespace {

class MutexHold final : public FolderHold {
  public:
    MutexHold(UniqueHandle folder, UniqueHandle mutex)
        : folder_(std::move(folder)), mutex_(std::move(mutex)) {}
    ~MutexHold() override { ReleaseMutex(mutex_.get()); }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

  private:
    UniqueHandle folder_;  // the folder whose identity names the mutex stays open
    UniqueHandle mutex_;
};

}  // namespace

std::unique_ptr<FolderHold> hold_folder(const std::string& path, bool wait, std::string& error) {
    // A link there is followed, as on POSIX: the hold is on the folder the files go into.
    UniqueHandle folder(CreateFileW(to_wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    const auto identity = folder.valid() ? identity_of(folder.get()) : std::nullopt;
    if (!identity) {
        error = system_error_text(GetLastError());
        return nullptr;
    }
    const std::wstring name = L"Global\\QorLumetInstallFolder-" + std::to_wstring(identity->first) +
                              L"-" + std::to_wstring(identity->second);
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    if (!mutex.valid()) {
        error = system_error_text(GetLastError());
        return nullptr;
    }
    // An abandoned hold (its holder ended without giving it up) passes to this one.
    const DWORD waited = WaitForSingleObject(mutex.get(), wait ? INFINITE : 0);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        if (waited != WAIT_TIMEOUT) error = system_error_text(GetLastError());
        return nullptr;
    }
    return std::make_unique<MutexHold>(std::move(folder), std::move(mutex));
}

}  // namespace varnel::win
