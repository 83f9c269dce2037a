// One place under several names on the real Win32 facilities: a folder's identity whatever name
// reached it (its 8.3 short name included), the path texts Windows takes for one place, and the
// uninstaller recognising its installation from an entry that names the folder by its short name.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "installer/sysops/config.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "installer/sysops/uninstall_recognition.h"
#include "wine_support.h"

namespace {

using wine_test::wide;

std::string upper(const std::string& text) {
    std::wstring w = wide(text);
    CharUpperBuffW(w.data(), static_cast<DWORD>(w.size()));
    return wine_test::utf8(w);
}

class WindowsPathIdentity : public ::testing::Test {
  protected:
    WindowsPathIdentity() : dir(root / "Qor Lumet Installation") {
        EXPECT_TRUE(CreateDirectoryW(wide(dir).c_str(), nullptr));
        EXPECT_TRUE(wine_test::write_bytes(dir + "\\main.exe", "MZ"));
        short_dir = wine_test::short_name_of(dir);
    }

    std::unique_ptr<varnel::Platform> native = varnel::make_native_platform();
    wine_test::TempFolder root;
    const std::string dir;
    std::string short_dir;
};

TEST_F(WindowsPathIdentity, SameFileKnowsAFolderAndAFileUnderEachOfTheirNames) {
    ASSERT_FALSE(short_dir.empty());
    ASSERT_NE(short_dir, dir) << "the system made no short name";
    ASSERT_TRUE(CreateDirectoryW(wide(root / "other").c_str(), nullptr));
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {dir, short_dir, true},         {dir, upper(dir), true},
        {dir, dir + "\\.", true},       {dir + "\\main.exe", short_dir + "\\MAIN.EXE", true},
        {dir, root / "other", false},   {dir, dir + "\\main.exe", false},
        {dir, root / "missing", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(native->same_file(c.a, c.b), c.same) << c.a << " and " << c.b;
}

TEST_F(WindowsPathIdentity, PathTextsOfOnePlace) {
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {R"(\\?\UNC\server\share)", R"(\\server\share)", true},
        {R"(\\?\UNC\server\share\Qor Lumet\)", R"(\\SERVER\Share\qor lumet)", true},
        {R"(\\?\C:\Program Files\Qor Lumet)", "c:/program files/qor lumet/", true},
        {R"(\\?\UNC\server\share)", R"(\\server\other)", false},
        {R"(\\?\UNC\server\share\Qor Lumet)", R"(\\server\share)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(native->same_path_text(c.a, c.b), c.same) << c.a << " and " << c.b;
}

// The user chose the folder by its short name (an older dialog, a script): the entry's
// InstallLocation then names it so, while the program knows itself by the long name.
TEST_F(WindowsPathIdentity, AnEntryNamingTheFolderByItsShortNameIsRecognised) {
    ASSERT_FALSE(short_dir.empty());
    ASSERT_FALSE(native->same_path_text(short_dir, dir)) << "the texts alone would tell";
    varnel::Config cfg = varnel::shipped_config();
    cfg.require_admin = false;
    cfg.reg_uninstall_path =
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Qor Lumet short name " +
        wine_test::unique_suffix();
    struct KeyRemoval {
        std::wstring key;
        ~KeyRemoval() { RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()); }
    } removal{wide(cfg.reg_uninstall_path)};
    bool entry_written = false;
    varnel::register_uninstaller(short_dir, short_dir + "\\main.exe", cfg, &entry_written);
    ASSERT_TRUE(entry_written);

    varnel::UninstallRequest request;
    request.program_path = dir + "\\main.exe";
    const varnel::InstallationCheck check = varnel::check_installation(request, cfg);

    EXPECT_EQ(check.kind, varnel::InstallationKind::Registered) << check.reason;
    EXPECT_EQ(check.install_dir, dir);
    EXPECT_NE(check.folder, nullptr);
}

}  // namespace
