/*
 * Checks how the installer picks its folders and handles files on the fake Windows-style platform:
 * the default install folder, folder creation with its error box, the desktop and Start menu
 * folders, the write-access grant and single-file deletion. The parameterized suites set
 * `cfg.admin_mode` and `fake.env`, call one lookup and compare the returned string. An empty
 * expected string means nothing was found. The `ensure_directory` tests capture the error box
 * through `set_error_reporter`, and `FoldersTest` clears that reporter after every test.
 */
#include <chrono>
#include <optional>

#include "fake_fixture.h"

namespace varnel::testing {
namespace {

using namespace std::chrono_literals;
using Env = std::map<std::string, std::string>;

class FoldersTest : public FakeSysopsTest {
  protected:
    // Runs after every test, so the recorder lambda installed by `EnsureDirectoryTest`, which
    // captures `this`, is not left installed once its fixture is destroyed.
    void TearDown() override { set_error_reporter({}); }
};

// --- get_default_install_dir ------------------------------------------------------------

struct InstallDirCase {
    // Also used as the generated test name, so it must be unique within the table and made of
    // letters, digits or underscores.
    std::string name;
    // Copied into `cfg.admin_mode`; only the exact string "none" selects per-user folders in these
    // cases.
    std::string admin_mode;
    Env env;
    std::string expected;
};

void PrintTo(const InstallDirCase& c, std::ostream* os) { *os << c.name; }

class DefaultInstallDirTest : public FoldersTest,
                              public ::testing::WithParamInterface<InstallDirCase> {};

// `fake.env` replaces the whole environment, so a variable missing from the case counts as unset.
TEST_P(DefaultInstallDirTest, ReadsTheEnvironmentAsTheModeSays) {
    cfg.admin_mode = GetParam().admin_mode;
    fake.env = GetParam().env;
    EXPECT_EQ(get_default_install_dir(cfg), GetParam().expected);
}

// Traces: with PROGRAMFILES set to "D:\Apps\", the result is "D:\Apps\Qor Lumet", with no doubled
// separator. With PROGRAMFILES set to "", nothing is joined and the result is "Qor Lumet". Per
// user, an empty LOCALAPPDATA falls to USERPROFILE plus "\AppData\Local", then "\Programs\Qor
// Lumet". With nothing set at all, the result is the relative "AppData\Local\Programs\Qor Lumet".
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultInstallDirTest,
    ::testing::Values(
        InstallDirCase{"ProgramFiles",
                       "installer_only",
                       {{"PROGRAMFILES", "C:\\Program Files"}},
                       "C:\\Program Files\\Qor Lumet"},
        // Only an unset PROGRAMFILES falls back; an empty one is used as it is.
        InstallDirCase{"ProgramFilesUnset", "installer_only", {}, "C:\\Program Files\\Qor Lumet"},
        InstallDirCase{"ProgramFilesEmpty", "installer_only", {{"PROGRAMFILES", ""}}, "Qor Lumet"},
        // A left part that already ends in a separator gets no second one.
        InstallDirCase{"TrailingBackslash",
                       "installer_only",
                       {{"PROGRAMFILES", "D:\\Apps\\"}},
                       "D:\\Apps\\Qor Lumet"},
        InstallDirCase{
            "TrailingSlash", "installer_only", {{"PROGRAMFILES", "D:/Apps/"}}, "D:/Apps/Qor Lumet"},
        // Any mode but exactly "none" is per machine, the per-user variables notwithstanding.
        InstallDirCase{"CapitalNoneIsPerMachine",
                       "None",
                       {{"PROGRAMFILES", "C:\\Program Files"},
                        {"LOCALAPPDATA", "C:\\Users\\user\\AppData\\Local"}},
                       "C:\\Program Files\\Qor Lumet"},
        InstallDirCase{"OtherModeIsPerMachine", "everyone", {}, "C:\\Program Files\\Qor Lumet"},
        // Per user.
        InstallDirCase{"PerUserLocalAppData",
                       "none",
                       {{"LOCALAPPDATA", "C:\\Users\\user\\AppData\\Local"},
                        {"PROGRAMFILES", "C:\\Program Files"}},
                       "C:\\Users\\user\\AppData\\Local\\Programs\\Qor Lumet"},
        InstallDirCase{"PerUserEmptyLocalAppDataUsesProfile",
                       "none",
                       {{"LOCALAPPDATA", ""}, {"USERPROFILE", "C:\\Users\\user"}},
                       "C:\\Users\\user\\AppData\\Local\\Programs\\Qor Lumet"},
        InstallDirCase{"PerUserCyrillicProfile",
                       "none",
                       {{"USERPROFILE", "C:\\Users\\Пользователь"}},
                       "C:\\Users\\Пользователь\\AppData\\Local\\Programs\\Qor Lumet"},
        InstallDirCase{"PerUserNothingSet", "none", {}, "AppData\\Local\\Programs\\Qor Lumet"}),
    [](const auto& param_info) { return param_info.param.name; });

// --- ensure_directory -------------------------------------------------------------------

struct ReportedError {
    // One recorded call of the error reporter: the box title and its full text.
    std::string title;
    std::string message;
};

class EnsureDirectoryTest : public FoldersTest {
  protected:
    // Installs a recorder before each test, so every error box that `ensure_directory` would show
    // ends up in `reports` instead.
    void SetUp() override {
        set_error_reporter([this](const std::string& title, const std::string& message) {
            reports.push_back({title, message});
        });
    }
    std::vector<ReportedError> reports;
};

// Missing parents are created along the way. A second call on a folder that already exists still
// returns true and reports nothing.
TEST_F(EnsureDirectoryTest, CreatesMissingParentsAndAcceptsAnExistingFolder) {
    EXPECT_TRUE(ensure_directory("C:\\Program Files\\Qor Lumet"));
    EXPECT_TRUE(fake.is_directory("C:\\Program Files"));
    EXPECT_TRUE(fake.is_directory("C:\\Program Files\\Qor Lumet"));
    EXPECT_TRUE(ensure_directory("C:\\Program Files\\Qor Lumet"));
    EXPECT_TRUE(reports.empty());
}

// A file standing at the target path makes the call return false after exactly one report. The
// text is "Could not create folder:", the path and a blank line, followed by the system's message.
TEST_F(EnsureDirectoryTest, FileInTheWayShowsTheBoxThenGivesFalse) {
    fake.add_file("C:\\Program Files\\Qor Lumet", "not a folder");
    EXPECT_FALSE(ensure_directory("C:\\Program Files\\Qor Lumet"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].title, "Error");
    EXPECT_EQ(reports[0].message,
              "Could not create folder:\nC:\\Program Files\\Qor Lumet\n\n"
              "Cannot create a file when that file already exists.");
}

// `mkdir_failures` maps a path to the system text the fake fails with, and that text is carried
// verbatim into the box.
TEST_F(EnsureDirectoryTest, MessageCarriesTheSystemsOwnText) {
    fake.mkdir_failures["D:\\Locked\\Qor Lumet"] = "Access is denied.";
    EXPECT_FALSE(ensure_directory("D:\\Locked\\Qor Lumet"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message,
              "Could not create folder:\nD:\\Locked\\Qor Lumet\n\nAccess is denied.");
}

// The NUL case is built with an explicit length of 12, because a plain literal would end at the
// `\0`. DEL (0x7F) and a control character at the very end are refused as well.
TEST_F(EnsureDirectoryTest, ControlCharactersAreRefusedWithTheBoxAndNothingIsMade) {
    const std::string refused[] = {"C:\\Qor\nLumet",   "C:\\Qor\tLumet",
                                   "C:\\Qor\rLumet",   std::string("C:\\Qor\0Lumet", 12),
                                   "C:\\Qor\x1BLumet", "C:\\Qor\x7FLumet",
                                   "C:\\Qor Lumet\x01"};
    for (const std::string& path : refused) {
        reports.clear();
        // Clearing `events` each time means the emptiness check below covers only this one call.
        fake.events.clear();
        EXPECT_FALSE(ensure_directory(path));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].title, "Error");
        EXPECT_EQ(reports[0].message, "Could not create folder:\n" + path +
                                          "\n\nThe folder name contains a control character.");
        EXPECT_TRUE(fake.events.empty()) << "nothing was even tried";
    }
    // Not even the first path component was created by any of the refused calls.
    EXPECT_FALSE(fake.exists("C:\\Qor"));
    // Blanks, non-ASCII letters and symbols are ordinary folder names.
    reports.clear();
    // Blanks, Cyrillic letters and punctuation pass the control-character check and are created
    // normally.
    EXPECT_TRUE(ensure_directory("C:\\Программы\\Qor Lumet ~!@#$%^&()_+"));
    EXPECT_TRUE(reports.empty());
}

// An exception thrown by the reporter itself is not swallowed by `ensure_directory`; it reaches
// the caller.
TEST_F(EnsureDirectoryTest, FailureOfTheBoxItselfReachesTheCaller) {
    set_error_reporter([](const std::string&, const std::string&) {
        throw std::runtime_error("no window to show the box");
    });
    fake.mkdir_failures["X:\\"] = "The device is not ready.";
    EXPECT_THROW(ensure_directory("X:\\"), std::runtime_error);
}

// --- find_desktop_path -------------------------------------------------------------------

struct DesktopCase {
    // `dirs` are created in the fake before the call. An `expected` of "" means no desktop folder
    // was found.
    std::string name;
    std::string admin_mode;
    Env env;
    std::vector<std::string> dirs;
    std::string expected;
};

void PrintTo(const DesktopCase& c, std::ostream* os) { *os << c.name; }

class DesktopPathTest : public FoldersTest, public ::testing::WithParamInterface<DesktopCase> {};

// The search returns the first existing folder, trying roots in order and, within each root,
// "Desktop" before "Рабочий стол".
TEST_P(DesktopPathTest, FindsTheFirstExistingDesktopInOrder) {
    cfg.admin_mode = GetParam().admin_mode;
    fake.env = GetParam().env;
    for (const std::string& d : GetParam().dirs) fake.add_dir(d);
    EXPECT_EQ(find_desktop_path(cfg), GetParam().expected);
}

// Both roots are set: PUBLIC for the shared desktop and USERPROFILE for the user's own.
const Env kProfiles = {{"PUBLIC", "C:\\Users\\Public"}, {"USERPROFILE", "C:\\Users\\user"}};

// Per machine, the PUBLIC root comes before USERPROFILE; with mode "none", the user's root comes
// first. An empty PUBLIC is skipped rather than used as a relative root, so the existing relative
// "Desktop" folder is never returned. With both roots unset, the result is "".
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopPathTest,
    ::testing::Values(
        DesktopCase{"PublicFirstPerMachine",
                    "installer_only",
                    kProfiles,
                    {"C:\\Users\\Public\\Desktop", "C:\\Users\\user\\Desktop"},
                    "C:\\Users\\Public\\Desktop"},
        DesktopCase{"UserFirstPerUser",
                    "none",
                    kProfiles,
                    {"C:\\Users\\Public\\Desktop", "C:\\Users\\user\\Desktop"},
                    "C:\\Users\\user\\Desktop"},
        DesktopCase{"UserWhenNoPublicDesktop",
                    "installer_only",
                    kProfiles,
                    {"C:\\Users\\user\\Desktop"},
                    "C:\\Users\\user\\Desktop"},
        DesktopCase{"RussianName",
                    "installer_only",
                    {{"USERPROFILE", "C:\\Users\\user"}},
                    {"C:\\Users\\user\\Рабочий стол"},
                    "C:\\Users\\user\\Рабочий стол"},
        // A root whose "Desktop" exists is never searched for the second name.
        DesktopCase{"EnglishNameFirst",
                    "installer_only",
                    {{"USERPROFILE", "C:\\Users\\user"}},
                    {"C:\\Users\\user\\Рабочий стол", "C:\\Users\\user\\Desktop"},
                    "C:\\Users\\user\\Desktop"},
        // Roots are tried before names: the public Russian one beats the user's English one.
        DesktopCase{"RootsBeforeNames",
                    "installer_only",
                    kProfiles,
                    {"C:\\Users\\Public\\Рабочий стол", "C:\\Users\\user\\Desktop"},
                    "C:\\Users\\Public\\Рабочий стол"},
        DesktopCase{"EmptyPublicSkipped",
                    "installer_only",
                    {{"PUBLIC", ""}, {"USERPROFILE", "C:\\Users\\user"}},
                    {"Desktop", "C:\\Users\\user\\Desktop"},
                    "C:\\Users\\user\\Desktop"},
        DesktopCase{"BothUnset", "installer_only", {}, {"Desktop"}, ""},
        DesktopCase{"NoDesktopFolder", "installer_only", kProfiles, {"C:\\Users\\user"}, ""}),
    [](const auto& param_info) { return param_info.param.name; });

// A regular file named "Desktop" does not count, so the search moves on to the Russian name under
// the same root.
TEST_F(FoldersTest, DesktopNamedFileIsNotADesktopFolder) {
    fake.env = {{"USERPROFILE", "C:\\Users\\user"}};
    fake.add_file("C:\\Users\\user\\Desktop");
    fake.add_dir("C:\\Users\\user\\Рабочий стол");
    EXPECT_EQ(find_desktop_path(cfg), "C:\\Users\\user\\Рабочий стол");
}

// --- find_start_menu_path ----------------------------------------------------------------

struct StartMenuCase {
    std::string name;
    std::string admin_mode;
    Env env;
    std::string expected;
};

void PrintTo(const StartMenuCase& c, std::ostream* os) { *os << c.name; }

class StartMenuPathTest : public FoldersTest,
                          public ::testing::WithParamInterface<StartMenuCase> {};

// Only the path is computed. The empty `events` log shows that no folder is created or even
// probed.
TEST_P(StartMenuPathTest, ChoosesTheBaseAsTheModeSays) {
    cfg.admin_mode = GetParam().admin_mode;
    fake.env = GetParam().env;
    EXPECT_EQ(find_start_menu_path(cfg), GetParam().expected);
    // Nothing is created here.
    EXPECT_TRUE(fake.events.empty());
}

// Shared APPDATA value, used both as input and as the base of the expected paths.
const std::string kRoaming = "C:\\Users\\user\\AppData\\Roaming";

// Per machine, a non-empty PROGRAMDATA is used, and an empty or unset one falls back to APPDATA.
// Per user, only APPDATA counts. Either base gets "\Microsoft\Windows\Start Menu\Programs\Qor
// Lumet" appended, and "" results when no usable base exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartMenuPathTest,
    ::testing::Values(
        StartMenuCase{"ProgramData",
                      "installer_only",
                      {{"PROGRAMDATA", "C:\\ProgramData"}, {"APPDATA", kRoaming}},
                      "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Qor Lumet"},
        StartMenuCase{"EmptyProgramDataFallsBackToAppData",
                      "installer_only",
                      {{"PROGRAMDATA", ""}, {"APPDATA", kRoaming}},
                      kRoaming + "\\Microsoft\\Windows\\Start Menu\\Programs\\Qor Lumet"},
        StartMenuCase{"UnsetProgramDataFallsBackToAppData",
                      "installer_only",
                      {{"APPDATA", kRoaming}},
                      kRoaming + "\\Microsoft\\Windows\\Start Menu\\Programs\\Qor Lumet"},
        StartMenuCase{"NeitherSet", "installer_only", {}, ""},
        StartMenuCase{"BothEmpty", "installer_only", {{"PROGRAMDATA", ""}, {"APPDATA", ""}}, ""},
        StartMenuCase{
            "PerUserIgnoresProgramData", "none", {{"PROGRAMDATA", "C:\\ProgramData"}}, ""},
        StartMenuCase{"PerUserAppData",
                      "none",
                      {{"PROGRAMDATA", "C:\\ProgramData"}, {"APPDATA", kRoaming}},
                      kRoaming + "\\Microsoft\\Windows\\Start Menu\\Programs\\Qor Lumet"}),
    [](const auto& param_info) { return param_info.param.name; });

// --- grant_users_write_access --------------------------------------------------------------

TEST_F(FoldersTest, WriteGrantRunsOnlyWhenModeAndSwitchBothAllowIt) {
    // The grant needs both `grant_folder_write` and an `admin_mode` of exactly "installer_only",
    // case included, so "Installer_Only" is refused. It records the folder with a 120-second
    // limit, and a throwing grant is swallowed.
    const std::string dir = "C:\\Program Files\\Qor Lumet";
    // As shipped: off.
    grant_users_write_access(dir, cfg);
    EXPECT_TRUE(fake.grants.empty());

    cfg.grant_folder_write = true;
    for (const char* mode : {"none", "everyone", "Installer_Only"}) {
        cfg.admin_mode = mode;
        grant_users_write_access(dir, cfg);
    }
    EXPECT_TRUE(fake.grants.empty());

    cfg.admin_mode = "installer_only";
    grant_users_write_access(dir, cfg);
    ASSERT_EQ(fake.grants.size(), 1u);
    EXPECT_EQ(fake.grants[0].first, dir);
    EXPECT_EQ(fake.grants[0].second, 120s);

    fake.grant_throws = true;
    EXPECT_NO_THROW(grant_users_write_access(dir, cfg));
}

// --- safe_unlink ---------------------------------------------------------------------------

TEST_F(FoldersTest, SafeUnlinkDeletesOnlyAnExistingFile) {
    // An empty path, a missing path and a directory are all left alone without any attempt being
    // made. A file that cannot be deleted stays in place without an exception.
    fake.add_file("C:\\Qor\\Uninstall_Qor Lumet.bat");
    fake.add_dir("C:\\Qor\\folder");
    fake.add_file("C:\\Qor\\locked.bat");
    fake.undeletable.insert("C:\\Qor\\locked.bat");

    safe_unlink("");
    safe_unlink("C:\\Qor\\missing.bat");
    safe_unlink("C:\\Qor\\folder");
    EXPECT_TRUE(fake.events.empty());  // nothing was even tried
    EXPECT_TRUE(fake.is_directory("C:\\Qor\\folder"));

    safe_unlink("C:\\Qor\\Uninstall_Qor Lumet.bat");
    EXPECT_FALSE(fake.exists("C:\\Qor\\Uninstall_Qor Lumet.bat"));

    EXPECT_NO_THROW(safe_unlink("C:\\Qor\\locked.bat"));
    EXPECT_TRUE(fake.is_regular_file("C:\\Qor\\locked.bat"));
}

TEST_F(FoldersTest, SafeUnlinkRemovesALinkItselfDanglingOrNot) {
    // Links are removed themselves, whether or not their target exists. The target file keeps its
    // content, and the dangling target is not created.
    fake.add_file("C:\\Users\\ann\\notes.txt", "keep");
    fake.planted_links["C:\\Qor\\to-file.vbs"] = "C:\\Users\\ann\\notes.txt";
    fake.planted_links["C:\\Qor\\dangling.vbs"] = "C:\\Windows\\nologin";
    safe_unlink("C:\\Qor\\to-file.vbs");
    safe_unlink("C:\\Qor\\dangling.vbs");
    EXPECT_TRUE(fake.planted_links.empty());
    EXPECT_EQ(*fake.file("C:\\Users\\ann\\notes.txt"), "keep");
    EXPECT_FALSE(fake.exists("C:\\Windows\\nologin"));
}

}  // namespace
}  // namespace varnel::testing
