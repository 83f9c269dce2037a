// Reading a string value of the uninstall entry back from the real registry, as the uninstaller
// reads InstallLocation: values written here with every shape the registry allows for a text.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "installer/sysops/platform.h"
#include "wine_support.h"

namespace {

using varnel::RegistryRead;
using varnel::RegistryRoot;
using wine_test::wide;

// A key of this test's own below the uninstall entries, removed from both roots and both views
// afterwards.
class RegistryReading : public ::testing::Test {
  protected:
    ~RegistryReading() override {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY})
                RegDeleteKeyExW(root, wide(key_).c_str(), view, 0);
    }

    // Writes `data` as it is (a terminating null only where `data` holds one) under `name`.
    void write(HKEY root, const std::string& name, DWORD type, const std::wstring& data,
               REGSAM view = KEY_WOW64_64KEY) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, wide(key_).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_SET_VALUE | view, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, wide(name).c_str(), 0, type,
                                 reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<DWORD>(data.size() * sizeof(wchar_t))),
                  ERROR_SUCCESS)
            << name;
        RegCloseKey(key);
    }

    std::unique_ptr<varnel::Platform> native = varnel::make_native_platform();
    const std::string key_ =
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Qor Lumet "
        "read " +
        wine_test::unique_suffix();
};

TEST_F(RegistryReading, TextValuesComeBackExactlyWithoutTheirTerminatingNull) {
    const std::wstring folder = wide("C:\\Программы\\Кор Люмет");
    const DWORD number = 7;
    struct Case {
        std::string name;
        DWORD type;
        std::wstring data;
        RegistryRead outcome;
        std::string value;
    } cases[] = {
        // As RegSetValueExW should be given it: with its terminating null.
        {"with null", REG_SZ, folder + L'\0', RegistryRead::Found, "C:\\Программы\\Кор Люмет"},
        // Written by another tool without it.
        {"without null", REG_SZ, folder, RegistryRead::Found, "C:\\Программы\\Кор Люмет"},
        // The type a hand-edited entry may carry; read as it stands.
        {"expandable", REG_EXPAND_SZ, folder + L'\0', RegistryRead::Found,
         "C:\\Программы\\Кор Люмет"},
        {"empty", REG_SZ, std::wstring(1, L'\0'), RegistryRead::Found, ""},
        {"number", REG_DWORD, std::wstring(reinterpret_cast<const wchar_t*>(&number), 2),
         RegistryRead::NoValue, "unchanged"},
        {"missing", REG_NONE, {}, RegistryRead::NoValue, "unchanged"},
    };
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        for (const Case& c : cases)
            if (c.type != REG_NONE) write(root, c.name, c.type, c.data);
    }
    for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::string value = "unchanged";
            EXPECT_EQ(native->read_registry_string(root, key_, c.name, value), c.outcome);
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST_F(RegistryReading, AKeyOnlyInThe32BitViewOrNowhereIsNoKey) {
    write(HKEY_LOCAL_MACHINE, "InstallLocation", REG_SZ, L"C:\\Qor Lumet", KEY_WOW64_32KEY);
    for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
        std::string value;
        EXPECT_EQ(native->read_registry_string(root, key_, "InstallLocation", value),
                  RegistryRead::NoKey);
    }
}

}  // namespace
