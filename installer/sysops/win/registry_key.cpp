#include "installer/sysops/win/registry_key.h"

#include <windows.h>

#include "installer/sysops/win/wide_text.h"

namespace varnel::win {
namespace {

class WinRegistryKey final : public RegistryKey {
  public:
    explicit WinRegistryKey(HKEY key) : key_(key) {}
    ~WinRegistryKey() override { RegCloseKey(key_); }
    WinRegistryKey(const WinRegistryKey&) = delete;
    WinRegistryKey& operator=(const WinRegistryKey&) = delete;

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
    HKEY key_;
};

}  // namespace

std::unique_ptr<RegistryKey> create_key(RegistryRoot root, const std::string& path) {
    const HKEY base = root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    HKEY key = nullptr;
    const LONG rc =
        RegCreateKeyExW(base, to_wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return nullptr;
    return std::make_unique<WinRegistryKey>(key);
}

}  // namespace varnel::win
