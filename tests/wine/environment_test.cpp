// Folders, joins and the environment as the Windows platform sees them: the real environment
// of a Windows process, real folders and files.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "installer/sysops/base64.h"
#include "installer/sysops/config.h"
#include "installer/sysops/path_join.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "wine_support.h"

namespace {

using wine_test::ScopedEnv;
using wine_test::wide;

// Setting admin_mode to "none" switches the path lookups to the per-user folders (LOCALAPPDATA,
// APPDATA, USERPROFILE) instead of the machine-wide ones, as the tests below show.
varnel::Config per_user() {
    varnel::Config cfg = varnel::shipped_config();
    cfg.admin_mode = "none";
    return cfg;
}

// CreateDirectoryW creates only the last component and fails if it already exists, so callers
// create each parent first.
bool make_folder(const std::string& path) {
    return CreateDirectoryW(wide(path).c_str(), nullptr) != 0;
}

TEST(WindowsEnvironment, DefaultFoldersFollowTheRealEnvironment) {
    const std::optional<std::string> program_files = wine_test::env("ProgramFiles");
    const std::optional<std::string> program_data = wine_test::env("ProgramData");
    const std::optional<std::string> local_app_data = wine_test::env("LOCALAPPDATA");
    const std::optional<std::string> app_data = wine_test::env("APPDATA");
    // All four variables must be present in the Wine prefix; without them the comparisons below
    // would have nothing to compare against.
    ASSERT_TRUE(program_files && program_data && local_app_data && app_data);

    EXPECT_EQ(varnel::get_default_install_dir(), *program_files + "\\Qor Lumet");
    // Also pins the literal path, so a prefix whose ProgramFiles points somewhere else fails here.
    EXPECT_EQ(varnel::get_default_install_dir(), "C:\\Program Files\\Qor Lumet");
    EXPECT_EQ(varnel::get_default_install_dir(per_user()),
              *local_app_data + "\\Programs\\Qor Lumet");
    EXPECT_EQ(varnel::find_start_menu_path(),
              *program_data + "\\Microsoft\\Windows\\Start Menu\\Programs\\Qor Lumet");
    EXPECT_EQ(varnel::find_start_menu_path(per_user()),
              *app_data + "\\Microsoft\\Windows\\Start Menu\\Programs\\Qor Lumet");
}

TEST(WindowsEnvironment, PublicDesktopOfTheSystemIsFound) {
    const std::optional<std::string> pub = wine_test::env("PUBLIC");
    ASSERT_TRUE(pub.has_value());
    // The default configuration is machine-wide, so the desktop used is the public one under
    // PUBLIC.
    EXPECT_EQ(varnel::find_desktop_path(), *pub + "\\Desktop");
}

TEST(WindowsEnvironment, DesktopSearchOrderOnRealFolders) {
    wine_test::TempFolder dir;
    const std::string pub = dir / "Public";
    const std::string user = dir / "user";
    ASSERT_TRUE(make_folder(pub) && make_folder(user));
    // PUBLIC holds only a localized desktop folder and no "Desktop". The machine-wide search must
    // still return the folder that is there.
    ASSERT_TRUE(make_folder(pub + "\\Рабочий стол"));  // a Russian system without "Desktop"
    ASSERT_TRUE(make_folder(user + "\\Desktop"));
    // PUBLIC and USERPROFILE are pointed at the folders made here, so the search runs over a known
    // layout.
    ScopedEnv public_env("PUBLIC", pub);
    ScopedEnv profile_env("USERPROFILE", user);

    EXPECT_EQ(varnel::find_desktop_path(), pub + "\\Рабочий стол");
    EXPECT_EQ(varnel::find_desktop_path(per_user()), user + "\\Desktop");
}

TEST(WindowsEnvironment, UnsetAndEmptyVariablesAreTold) {
    varnel::Platform& p = varnel::platform();
    // The unique suffix keeps the name from matching any variable already in the environment.
    const std::string name = "QOR_WINE_" + wine_test::unique_suffix();
    EXPECT_EQ(p.get_env(name), std::nullopt);
    {
        ScopedEnv empty(name, "");
        // An empty value counts as set, which is different from the nullopt returned for an unset
        // variable.
        EXPECT_EQ(p.get_env(name), std::optional<std::string>(""));
    }
    {
        // Windows compares variable names without letter case; values keep every letter.
        const std::string long_value(5000, 'x');
        ScopedEnv set(name, "C:\\Пользователи\\" + long_value);
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        // A 5000-character value checks that get_env returns the whole value, not a cut-off
        // prefix.
        EXPECT_EQ(p.get_env(lower), "C:\\Пользователи\\" + long_value);
    }
    // After both scopes end, the variable is unset again, so each ScopedEnv restored the previous
    // state.
    EXPECT_EQ(p.get_env(name), std::nullopt);
}

TEST(WindowsEnvironment, EmptyLocalAppDataFallsBackToTheProfile) {
    ScopedEnv local("LOCALAPPDATA", "");
    ScopedEnv profile("USERPROFILE", "C:\\Users\\owner");
    // An empty LOCALAPPDATA is treated like a missing one, and the per-user folder is built from
    // USERPROFILE plus AppData\Local.
    EXPECT_EQ(varnel::get_default_install_dir(per_user()),
              "C:\\Users\\owner\\AppData\\Local\\Programs\\Qor Lumet");
    // Removing PROGRAMFILES also removes ProgramFiles, because names compare without case. The
    // machine-wide default then falls back to the fixed C:\Program Files.
    ScopedEnv program_files("PROGRAMFILES", std::nullopt);
    EXPECT_EQ(varnel::get_default_install_dir(), "C:\\Program Files\\Qor Lumet");
}

TEST(WindowsPaths, JoinPutsOneBackslashBetweenParts) {
    const varnel::Platform& p = varnel::platform();
    EXPECT_EQ(varnel::join_path(p, "C:\\Program Files", "Qor Lumet"),
              "C:\\Program Files\\Qor Lumet");
    // A base that already ends in a backslash gets no second separator.
    EXPECT_EQ(varnel::join_path(p, "C:\\", "Qor Lumet"), "C:\\Qor Lumet");
    // A forward slash also counts as a separator and is kept as written.
    EXPECT_EQ(varnel::join_path(p, "C:/Users/", "x"), "C:/Users/x");
    // An empty base yields the part alone, with no leading separator.
    EXPECT_EQ(varnel::join_path(p, "", "main.exe"), "main.exe");
    // The list form joins each part in turn with the same rule.
    EXPECT_EQ(varnel::join_path(p, "C:\\ProgramData", {"Microsoft", "Windows"}),
              "C:\\ProgramData\\Microsoft\\Windows");
}

TEST(WindowsFolders, EnsureDirectoryCreatesParentsAndReportsAFileInTheWay) {
    wine_test::TempFolder dir;
    std::string title;
    std::string message;
    // The reporter captures title and message by reference, so it must be reset before these
    // locals go out of scope.
    varnel::set_error_reporter([&](const std::string& t, const std::string& m) {
        title = t;
        message = m;
    });

    const std::string nested = dir / "a\\b\\Кор Люмет";
    EXPECT_TRUE(varnel::ensure_directory(nested));
    EXPECT_NE(GetFileAttributesW(wide(nested).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // A folder that already exists, even with a trailing backslash, counts as success and reports
    // nothing.
    EXPECT_TRUE(varnel::ensure_directory(nested + "\\"));  // already there
    EXPECT_TRUE(title.empty());

    ASSERT_TRUE(wine_test::write_bytes(dir / "file", "x"));
    // A file standing at the path makes creation fail. The reporter receives the title "Error" and
    // a message made of a fixed heading, the path, a blank line and the system's description.
    EXPECT_FALSE(varnel::ensure_directory(dir / "file"));
    // Reset before the assertions, because an ASSERT failure returns early and would leave the
    // reporter pointing at dead locals.
    varnel::set_error_reporter({});
    EXPECT_EQ(title, "Error");
    const std::string head = "Could not create folder:\n" + (dir / "file") + "\n\n";
    ASSERT_GT(message.size(), head.size()) << "no system description of the error";
    EXPECT_EQ(message.substr(0, head.size()), head);
}

TEST(WindowsFolders, SafeUnlinkDeletesFilesOnly) {
    wine_test::TempFolder dir;
    ASSERT_TRUE(wine_test::write_bytes(dir / "old.bat", "x"));
    ASSERT_TRUE(make_folder(dir / "folder"));
    // safe_unlink removes only the file. A folder, a missing name and an empty path must pass
    // without an exception and leave things as they are.
    varnel::safe_unlink(dir / "old.bat");
    varnel::safe_unlink(dir / "folder");
    varnel::safe_unlink(dir / "missing");
    varnel::safe_unlink("");
    EXPECT_EQ(GetFileAttributesW(wide(dir / "old.bat").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(wide(dir / "folder").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(WindowsPayload, FindsTheProgramFolderInARealListing) {
    wine_test::TempFolder dir;
    // A folder without main.exe inside is passed over even though it appears in the listing.
    ASSERT_TRUE(make_folder(dir / "_internal"));  // listed, but holds no program
    ASSERT_TRUE(make_folder(dir / "build"));
    ASSERT_TRUE(wine_test::write_bytes(dir / "build\\main.exe", "MZ"));

    varnel::PayloadLocation found = varnel::_find_embedded(dir.path());
    EXPECT_EQ(found.exe_src, dir / "build\\main.exe");
    EXPECT_EQ(found.copy_src, dir / "build");

    // Once a "main" folder with main.exe exists, it wins over "build".
    ASSERT_TRUE(make_folder(dir / "main"));
    ASSERT_TRUE(wine_test::write_bytes(dir / "main\\main.exe", "MZ"));
    found = varnel::_find_embedded(dir.path());
    EXPECT_EQ(found.exe_src, dir / "main\\main.exe");
    EXPECT_EQ(found.copy_src, dir / "main");

    // For a missing root, the result falls back to root\main.exe, and copy_src is that same file
    // rather than a folder.
    found = varnel::_find_embedded(dir / "missing");
    EXPECT_EQ(found.exe_src, dir / "missing\\main.exe");
    EXPECT_EQ(found.copy_src, found.exe_src);
}

TEST(WindowsIcon, IconFileIsWrittenIntoTemp) {
    wine_test::TempFolder dir;
    // TEMP is redirected and the cached path cleared, so the icon is written into the test folder.
    // The reset at the end keeps later tests from reusing a path in a folder that is deleted.
    ScopedEnv temp("TEMP", dir.path());
    varnel::reset_installer_icon_path();

    const std::optional<std::string> path = varnel::installer_icon_path();

    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, dir / ".Qor Lumet_setup_icon.ico");
    const std::optional<std::string> bytes = wine_test::read_bytes(*path);
    ASSERT_TRUE(bytes.has_value());
    // The file holds exactly the decoded embedded icon data.
    EXPECT_EQ(bytes, varnel::decode_base64(varnel::ICON_B64));
    EXPECT_EQ(bytes->substr(0, 4), std::string("\0\0\1\0", 4)) << "not an .ico file";
    varnel::reset_installer_icon_path();
}

}  // namespace
