// The uninstaller asked to remove the installation of a program whose path it was given in
// other letter case than the disk's: Windows names the same file and folder either way. (Wine's
// GetModuleFileNameW answers with the spelling on disk whatever name started the program, so
// the request is given the other spelling directly.)
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "digest/digest.h"
#include "installer/sysops/config.h"
#include "installer/sysops/sysops.h"
#include "wine_support.h"

namespace {

using wine_test::wide;

bool exists(const std::string& path) {
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool key_exists(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide(path).c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                      &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::string upper(const std::string& text) {
    std::wstring w = wide(text);
    CharUpperBuffW(w.data(), static_cast<DWORD>(w.size()));
    return wine_test::utf8(w);
}

TEST(UninstallLetterCase, TheProgramNamedInOtherLetterCaseIsStillThisInstallations) {
    // Found by its uninstall entry, and by its uninstall script alone.
    for (const bool with_entry : {true, false}) {
        SCOPED_TRACE(with_entry ? "uninstall entry" : "uninstall script only");
        wine_test::TempFolder root;
        // Shortcuts and menus are looked for in folders of the test's own.
        wine_test::ScopedEnv pub("PUBLIC", root / "Public");
        wine_test::ScopedEnv user("USERPROFILE", root / "user");
        wine_test::ScopedEnv data("PROGRAMDATA", root / "ProgramData");
        wine_test::ScopedEnv appdata("APPDATA", root / "AppData");
        for (const char* folder : {"Public", "Public\\Desktop", "user", "ProgramData", "AppData"})
            ASSERT_TRUE(CreateDirectoryW(wide(root / folder).c_str(), nullptr)) << folder;
        const std::string dir = root / "Кор Люмет";
        const std::string exe = dir + "\\main.exe";
        ASSERT_TRUE(CreateDirectoryW(wide(dir).c_str(), nullptr));
        ASSERT_TRUE(
            CopyFileW(wide(wine_test::helper_exe_path()).c_str(), wide(exe).c_str(), FALSE));
        ASSERT_TRUE(wine_test::write_bytes(dir + "\\analyzer.dll", "binary"));
        const std::string record = root / "record.txt";
        ASSERT_TRUE(wine_test::write_bytes(
            record, qor::format_manifest({{"analyzer.dll", 6, qor::digest_of("binary")}})));
        varnel::Config cfg = varnel::shipped_config();
        cfg.reg_uninstall_path =
            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Qor Lumet case " +
            wine_test::unique_suffix();
        const std::string link = root / "Public\\Desktop\\Qor Lumet.lnk";
        ASSERT_TRUE(varnel::create_shortcut(exe, link, dir, exe, cfg));
        const std::string script = varnel::register_uninstaller(dir, exe, cfg);
        ASSERT_TRUE(exists(script));
        if (!with_entry) {
            ASSERT_EQ(RegDeleteKeyExW(HKEY_LOCAL_MACHINE, wide(cfg.reg_uninstall_path).c_str(),
                                      KEY_WOW64_64KEY, 0),
                      ERROR_SUCCESS);
        }
        const std::string out = root / "summary.txt";

        // The running program is the installed one; its request names it "...\КОР ЛЮМЕТ\MAIN.EXE".
        wine_test::Child uninstaller(
            exe, {"uninstall", out, cfg.reg_uninstall_path, record, upper(exe)});
        ASSERT_TRUE(uninstaller.started());
        const auto code = uninstaller.wait(60000);
        const std::string summary = wine_test::read_bytes(out).value_or("(no closing text)");
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, wide(cfg.reg_uninstall_path).c_str());

        EXPECT_EQ(code, 0u) << summary;
        for (const std::string& gone : {dir + "\\analyzer.dll", script, link})
            EXPECT_FALSE(exists(gone)) << gone << "\n" << summary;
        EXPECT_FALSE(key_exists(cfg.reg_uninstall_path)) << summary;
        // Its own file waits for the next restart.
        EXPECT_TRUE(exists(exe)) << summary;
        EXPECT_NE(summary.find("Removed when the computer restarts"), std::string::npos) << summary;
    }
}

}  // namespace
