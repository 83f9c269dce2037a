#pragma once

// The one owner of each kind of Windows handle: closed by its kind's own call when its owner
// goes, moved but never copied.
#include <windows.h>

#include <utility>

namespace varnel::win {

template <typename Kind>
class UniqueOwner {
  public:
    using Value = typename Kind::Value;

    UniqueOwner() = default;
    explicit UniqueOwner(Value value) noexcept : value_(value) {}
    UniqueOwner(UniqueOwner&& other) noexcept : value_(other.release()) {}
    UniqueOwner& operator=(UniqueOwner&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueOwner(const UniqueOwner&) = delete;
    UniqueOwner& operator=(const UniqueOwner&) = delete;
    ~UniqueOwner() { reset(); }

    Value get() const noexcept { return value_; }
    bool valid() const noexcept { return Kind::valid(value_); }

    // Hands the handle to a new owner.
    Value release() noexcept { return std::exchange(value_, Kind::none()); }

    void reset(Value value = Kind::none()) noexcept {
        const Value old = std::exchange(value_, value);
        if (Kind::valid(old)) Kind::close(old);
    }

    // Closes now and says whether that went well: for a written file, closing is the last
    // chance to hear of a write that did not make it.
    bool close() noexcept {
        const Value old = release();
        return !Kind::valid(old) || Kind::close(old);
    }

  private:
    Value value_ = Kind::none();
};

// A kernel object: a file, folder, process, thread, snapshot, mutex. Failed calls give either
// INVALID_HANDLE_VALUE (CreateFileW, CreateToolhelp32Snapshot) or null (OpenProcess,
// CreateMutexW): neither is closed.
struct KernelHandleKind {
    using Value = HANDLE;
    static Value none() { return nullptr; }
    static bool valid(Value h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static bool close(Value h) { return CloseHandle(h) != 0; }
};

// A folder search of FindFirstFileW, ended by FindClose.
struct FindHandleKind {
    using Value = HANDLE;
    static Value none() { return INVALID_HANDLE_VALUE; }
    static bool valid(Value h) { return h != INVALID_HANDLE_VALUE; }
    static bool close(Value h) { return FindClose(h) != 0; }
};

// An opened registry key (never one of the predefined roots), closed by RegCloseKey.
struct RegistryKeyKind {
    using Value = HKEY;
    static Value none() { return nullptr; }
    static bool valid(Value key) { return key != nullptr; }
    static bool close(Value key) { return RegCloseKey(key) == ERROR_SUCCESS; }
};

using UniqueHandle = UniqueOwner<KernelHandleKind>;
using UniqueFindHandle = UniqueOwner<FindHandleKind>;
using UniqueRegistryKey = UniqueOwner<RegistryKeyKind>;

}  // namespace varnel::win
