/*
 * Opens or creates a named mutex without taking it, then waits on it. Only a successful or
 * abandoned wait gives a HeldMutex, which owns the handle.
 */
#include "installer/sysops/win/named_mutex.h"

#include <utility>

namespace varnel::win {

std::unique_ptr<HeldMutex> HeldMutex::take(const std::wstring& name, bool wait, DWORD& error) {
    error = 0;
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    if (!mutex.valid()) {
        error = GetLastError();
        return nullptr;
    }
    const DWORD waited = WaitForSingleObject(mutex.get(), wait ? INFINITE : 0);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED)
        return std::unique_ptr<HeldMutex>(new HeldMutex(std::move(mutex)));
    // A time-out is the busy case and leaves error at 0.
    if (waited != WAIT_TIMEOUT) error = GetLastError();
    return nullptr;
}

}  // namespace varnel::win
