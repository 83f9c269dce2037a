// A named mutex shared by every installer that names it, held by the calling thread. A holder
// that ended without giving it up leaves it to the next one that waits (WAIT_ABANDONED).
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "installer/sysops/win/unique_handle.h"

namespace varnel::win {

class HeldMutex {
  public:
    // Takes the mutex `name`, waiting for it when `wait`; nullptr when another holds it and
    // `wait` is false (`error` 0), or when it cannot be made or waited for (`error` set).
    static std::unique_ptr<HeldMutex> take(const std::wstring& name, bool wait, DWORD& error);
    ~HeldMutex() { ReleaseMutex(mutex_.get()); }
    HeldMutex(const HeldMutex&) = delete;
    HeldMutex& operator=(const HeldMutex&) = delete;

  private:
    explicit HeldMutex(UniqueHandle mutex) : mutex_(std::move(mutex)) {}
    UniqueHandle mutex_;
};

}  // namespace varnel::win
