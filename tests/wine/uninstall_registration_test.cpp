// The uninstall script and the uninstall entry, written to the real file system and the real
// registry and read back through the Win32 registry calls.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "installer/sysops/config.h"
#include "installer/sysops/sysops.h"
#include "wine_support.h"

namespace {

using wine_test::utf8;
using wine_test::wide;

// Checks that register_uninstaller writes an uninstall script into the installation folder and an
// uninstall entry into the registry, reading both back through Win32 calls. The UninstallEntry
// fixture gives each test its own key name under the Uninstall base and deletes it from both roots
// afterwards. expect_entry reads one root's key and checks every value and the value count. Tests
// switch cfg_.require_admin to pick the root: false expects the current-user root, true the
// local-machine root in its 64-bit view.
const char kUninstallBase[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The shipped settings with a key of this test's own, removed again afterwards.
class UninstallEntry : public ::testing::Test {
  protected:
    UninstallEntry() {
        cfg_ = varnel::shipped_config();
        // The unique suffix keeps runs that overlap or repeat from reading one another's entry.
        cfg_.reg_uninstall_path =
            kUninstallBase + std::string("Qor Lumet test ") + wine_test::unique_suffix();
        key_ = wide(cfg_.reg_uninstall_path);
    }
    ~UninstallEntry() override {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            // Both roots are tried because a test may have written to either; the result is
            // ignored since one of them usually has no such key.
            RegDeleteKeyExW(root, key_.c_str(), KEY_WOW64_64KEY, 0);
        }
    }

    // The key opened for reading in the 64-bit view, or nullptr.
    HKEY open(HKEY root, REGSAM view = KEY_WOW64_64KEY) const {
        HKEY key = nullptr;
        // The view flag is a parameter so a test can look for a stray copy in the 32-bit view as
        // well.
        if (RegOpenKeyExW(root, key_.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
            return nullptr;
        return key;
    }

    // Checks every value of the entry: name, type and data, and that there are no others.
    void expect_entry(HKEY root, const std::string& install_dir, const std::string& exe_path,
                      const std::string& uninstall_cmd) const {
        HKEY key = open(root);
        ASSERT_NE(key, nullptr) << "no uninstall key";
        const std::pair<const char*, std::string> strings[] = {
            {"DisplayName", cfg_.app_name},
            {"DisplayVersion", cfg_.app_version},
            {"Publisher", cfg_.app_publisher},
            {"InstallLocation", install_dir},
            {"DisplayIcon", exe_path},
            {"UninstallString", uninstall_cmd},
            {"QuietUninstallString", uninstall_cmd},
        };
        for (const auto& [name, expected] : strings) {
            DWORD type = 0;
            wchar_t data[2048] = {};
            // One wchar_t of the zeroed buffer is kept out of reach, so the data read back always
            // ends in a null.
            DWORD size = sizeof(data) - sizeof(wchar_t);
            ASSERT_EQ(RegQueryValueExW(key, wide(name).c_str(), nullptr, &type,
                                       reinterpret_cast<BYTE*>(data), &size),
                      ERROR_SUCCESS)
                << name;
            EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << name;
            // REG_SZ data carries its terminating null.
            ASSERT_GE(size, sizeof(wchar_t)) << name;
            // The size is in bytes: "abc" is stored as 8 bytes, 4 wide characters, so index 3 must
            // be the null and the 3 before it are compared.
            EXPECT_EQ(data[size / sizeof(wchar_t) - 1], L'\0') << name;
            EXPECT_EQ(utf8(std::wstring(data, size / sizeof(wchar_t) - 1)), expected) << name;
        }
        for (const char* name : {"NoModify", "NoRepair"}) {
            DWORD type = 0;
            DWORD data = 0;
            DWORD size = sizeof(data);
            ASSERT_EQ(RegQueryValueExW(key, wide(name).c_str(), nullptr, &type,
                                       reinterpret_cast<BYTE*>(&data), &size),
                      ERROR_SUCCESS)
                << name;
            EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)) << name;
            EXPECT_EQ(size, sizeof(DWORD)) << name;
            EXPECT_EQ(data, 1u) << name;
        }
        DWORD values = 0;
        ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   &values, nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        // Seven strings plus NoModify and NoRepair make nine, so any extra value written to the
        // entry fails here.
        EXPECT_EQ(values, 9u);
        RegCloseKey(key);
    }

    std::string uninstall_command(const std::string& script) const {
        // When SystemRoot is unset the expected command falls back to the default Windows folder.
        const std::string system_root = wine_test::env("SystemRoot").value_or("C:\\Windows");
        // For example "C:\Windows\System32\wscript.exe" "D:\t\Uninstall_Qor Lumet.vbs": both paths
        // quoted, separated by a space.
        return "\"" + system_root + "\\System32\\wscript.exe\" \"" + script + "\"";
    }

    varnel::Config cfg_;
    std::wstring key_;
};

TEST_F(UninstallEntry, PerUserEntryGoesUnderCurrentUser) {
    wine_test::TempFolder dir;
    const std::string install_dir = dir / "Qor Lumet";
    ASSERT_TRUE(CreateDirectoryW(wide(install_dir).c_str(), nullptr));
    const std::string exe = install_dir + "\\main.exe";
    cfg_.require_admin = false;

    const std::string script = varnel::register_uninstaller(install_dir, exe, cfg_);

    EXPECT_EQ(script, install_dir + "\\Uninstall_Qor Lumet.vbs");
    expect_entry(HKEY_CURRENT_USER, install_dir, exe, uninstall_command(script));
    EXPECT_EQ(open(HKEY_LOCAL_MACHINE), nullptr) << "written under the machine root as well";
}

TEST_F(UninstallEntry, MachineEntryGoesUnderLocalMachineInThe64BitView) {
    wine_test::TempFolder dir;
    const std::string install_dir = dir / "Кор Люмет";  // the entry keeps non-Latin paths intact
    ASSERT_TRUE(CreateDirectoryW(wide(install_dir).c_str(), nullptr));
    const std::string exe = install_dir + "\\main.exe";
    // The shipped settings ask for administrator rights, which selects the local-machine root.
    ASSERT_TRUE(cfg_.require_admin);

    const std::string script = varnel::register_uninstaller(install_dir, exe, cfg_);

    expect_entry(HKEY_LOCAL_MACHINE, install_dir, exe, uninstall_command(script));
    EXPECT_EQ(open(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY), nullptr) << "landed in the 32-bit view";
    EXPECT_EQ(open(HKEY_CURRENT_USER), nullptr) << "written under the user root as well";
}

TEST_F(UninstallEntry, SecondInstallationOverwritesTheValues) {
    wine_test::TempFolder first_dir;
    wine_test::TempFolder second_dir;
    cfg_.require_admin = false;
    varnel::register_uninstaller(first_dir.path(), first_dir / "main.exe", cfg_);
    // A changed version proves the second registration rewrote the values instead of leaving the
    // first ones.
    cfg_.app_version = "2.0.0";
    const std::string script =
        varnel::register_uninstaller(second_dir.path(), second_dir / "main.exe", cfg_);
    expect_entry(HKEY_CURRENT_USER, second_dir.path(), second_dir / "main.exe",
                 uninstall_command(script));
}

TEST_F(UninstallEntry, WithoutSystemRootTheCommandNamesTheDefaultWindowsFolder) {
    wine_test::TempFolder dir;
    cfg_.require_admin = false;
    std::string script;
    {
        // SystemRoot is unset only inside this block, so the expected command is spelled out
        // rather than built by uninstall_command.
        wine_test::ScopedEnv no_root("SystemRoot", std::nullopt);
        script = varnel::register_uninstaller(dir.path(), dir / "main.exe", cfg_);
    }
    expect_entry(HKEY_CURRENT_USER, dir.path(), dir / "main.exe",
                 "\"C:\\Windows\\System32\\wscript.exe\" \"" + script + "\"");
}

// The script as UTF-16 little-endian bytes with the byte-order mark.
std::string utf16le_with_bom(const std::string& text) {
    // FF FE is the little-endian byte-order mark.
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : wide(text)) {
        // Low byte first: the letter п, U+043F, becomes the bytes 3F then 04.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

TEST_F(UninstallEntry, ScriptHasItsExactBytesAndReplacesOlderScripts) {
    struct Case {
        bool require_admin;
        std::string exe_name;
        std::string line2_exe;
        std::string verb;
    };
    const Case cases[] = {
        {true, "main.exe", "main.exe", "runas"},
        {false, "main.exe", "main.exe", "open"},
        {false, "ma\"in.exe", "ma\"\"in.exe", "open"},  // a double quote is doubled
        {true, "программа.exe", "программа.exe", "runas"},
    };
    for (const Case& c : cases) {
        wine_test::TempFolder dir;
        // An older .bat script must be deleted. The 4096-byte .vbs is longer than the new script,
        // so any of it left behind would spoil the exact byte comparison.
        ASSERT_TRUE(wine_test::write_bytes(dir / "Uninstall_Qor Lumet.bat", "@echo old\r\n"));
        ASSERT_TRUE(
            wine_test::write_bytes(dir / "Uninstall_Qor Lumet.vbs", std::string(4096, 'x')));
        cfg_.require_admin = c.require_admin;

        const std::string script = varnel::register_uninstaller(dir.path(), dir / c.exe_name, cfg_);

        // The expected script is two CRLF-ended lines; the verb is runas when administrator rights
        // are required and open otherwise.
        const std::string text =
            "Set shell = CreateObject(\"Shell.Application\")\r\n"
            "shell.ShellExecute \"" +
            dir.path() + "\\" + c.line2_exe + "\", \"--uninstall\", \"\", \"" + c.verb +
            "\", 1\r\n";
        EXPECT_EQ(wine_test::read_bytes(script), utf16le_with_bom(text)) << c.exe_name;
        EXPECT_EQ(GetFileAttributesW(wide(dir / "Uninstall_Qor Lumet.bat").c_str()),
                  INVALID_FILE_ATTRIBUTES)
            << "the older .bat script stayed";
    }
}

}  // namespace
