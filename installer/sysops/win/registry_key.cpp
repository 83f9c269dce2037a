#include "installer/sysops/win/registry_key.h"

#include <windows.h>

#include <memory>
#include <utility>

#include "installer/sysops/win/named_mutex.h"
#include "installer/sysops/win/unique_handle.h"
#include "installer/sysops/win/wide_text.h"

namespace varnel::win {
namespace {

// The registry cannot replace a key in one step, so the writes of one installer are kept from
// mixing with another's by a mutex named after the key, held across them.
std::unique_ptr<HeldMutex> hold_key(RegistryRoot root, const std::string& path) {
    // Backslashes are the namespace's own separator; the rest of the key path stays.
    std::wstring name = L"Global\\QorLumetRegistryKey-";
    name += root == RegistryRoot::LocalMachine ? L"HKLM-" : L"HKCU-";
    for (const wchar_t c : to_wide(path)) name += c == L'\\' ? L'/' : c;
    DWORD error = 0;
    return HeldMutex::take(name, true, error);
}

class WinRegistryKey final : public RegistryKey {
  public:
    WinRegistryKey(UniqueRegistryKey key, std::unique_ptr<HeldMutex> mutex)
        : mutex_(std::move(mutex)), held_(std::move(key)) {}

    bool set_string(const std::string& name, const std::string& value) override {
        const std::wstring data = to_wide(value);
        // REG_SZ data carries its terminating null.
        const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
        return RegSetValueExW(key_, to_wide(name).c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(data.c_str()), bytes) == ERROR_SUCCESS;
    }

    bool set_dword(const std::string& name, std::uint32_t value) override {
        const DWORD data = value;
        return RegSetValueExW(key_, to_wide(name).c_str(), 0, REG_DWORD,
                              reinterpret_cast<const BYTE*>(&data), sizeof(data)) == ERROR_SUCCESS;
    }

  private:
    std::unique_ptr<HeldMutex> mutex_;  // released after the key is closed
    const UniqueRegistryKey held_;
    const HKEY key_ = held_.get();
};

HKEY base_of(RegistryRoot root) {
    return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

bool missing(LONG rc) { return rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND; }

}  // namespace

std::unique_ptr<RegistryKey> create_key(RegistryRoot root, const std::string& path) {
    auto mutex = hold_key(root, path);
    if (!mutex) return nullptr;
    const HKEY base = base_of(root);
    HKEY key = nullptr;
    const LONG rc =
        RegCreateKeyExW(base, to_wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return nullptr;
    return std::make_unique<WinRegistryKey>(UniqueRegistryKey(key), std::move(mutex));
}

RegistryRead read_string(RegistryRoot root, const std::string& path, const std::string& name,
                         std::string& value) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(base_of(root), to_wide(path).c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                      &opened) != ERROR_SUCCESS)
        return RegistryRead::NoKey;
    const UniqueRegistryKey held(opened);
    const HKEY key = held.get();
    const std::wstring value_name = to_wide(name);
    DWORD type = 0;
    DWORD size = 0;
    LONG rc = RegQueryValueExW(key, value_name.c_str(), nullptr, &type, nullptr, &size);
    RegistryRead result = RegistryRead::NoValue;
    if (rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        rc = RegQueryValueExW(key, value_name.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(data.data()), &size);
        if (rc == ERROR_SUCCESS) {
            data.resize(size / sizeof(wchar_t));
            // The stored data may or may not carry its terminating null.
            while (!data.empty() && data.back() == L'\0') data.pop_back();
            value = to_utf8(data);
            result = RegistryRead::Found;
        }
    }
    return result;
}

bool delete_key(RegistryRoot root, const std::string& path, std::string& error) {
    const std::wstring wide_path = to_wide(path);
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(
        base_of(root), wide_path.c_str(), 0,
        DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, &key);
    if (missing(rc)) return true;
    if (rc == ERROR_SUCCESS) {
        // Values and sub-keys first, through the handle opened in the 64-bit view...
        const UniqueRegistryKey held(key);
        rc = RegDeleteTreeW(key, nullptr);
    }
    // ...then the key itself, in the same view.
    if (rc == ERROR_SUCCESS)
        rc = RegDeleteKeyExW(base_of(root), wide_path.c_str(), KEY_WOW64_64KEY, 0);
    if (rc == ERROR_SUCCESS || missing(rc)) return true;
    error = system_error_text(static_cast<DWORD>(rc));
    return false;
}

}  // namespace varnel::win
