// This machine's platform: stand-ins for the Windows variables, folders, files, the icon
// file, the write grant and the elevated relaunch.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <system_error>
#include <thread>

#include "installer/sysops/base64.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "posix_test_support.h"

namespace varnel::testing {
namespace {

// Clears every Windows-named, XDG_DATA_HOME and TMPDIR variable the platform reads. It points HOME
// at a fresh temporary folder and clears the kept icon path, so each test starts from the derived
// defaults.
class PosixPlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name :
             {"USERPROFILE", "LOCALAPPDATA", "APPDATA", "PROGRAMFILES", "PROGRAMDATA", "PUBLIC",
              "TEMP", "SystemRoot", "XDG_DATA_HOME", "TMPDIR"})
            env.unset(name);
        env.set("HOME", home.path());
        reset_installer_icon_path();
    }
    void TearDown() override {
        set_error_reporter({});
        reset_installer_icon_path();
    }
    Platform& p = platform();
    TempDir home;
    EnvGuard env;
};

TEST_F(PosixPlatformTest, UnsetWindowsVariablesStandForTheirLocalFolders) {
    EXPECT_EQ(p.get_env("USERPROFILE"), home.path());
    EXPECT_EQ(p.get_env("LOCALAPPDATA"), home.path() + "/.local/share");
    EXPECT_EQ(p.get_env("APPDATA"), home.path() + "/.local/share");
    EXPECT_EQ(p.get_env("PROGRAMFILES"), "/opt");
    EXPECT_EQ(p.get_env("PROGRAMDATA"), "/usr/local/share");
    EXPECT_EQ(p.get_env("TEMP"), "/tmp");
    EXPECT_EQ(p.get_env("PUBLIC"), std::nullopt);
    EXPECT_EQ(p.get_env("SystemRoot"), std::nullopt);

    env.set("XDG_DATA_HOME", "/srv/data");
    env.set("TMPDIR", "/var/tmp");
    EXPECT_EQ(p.get_env("LOCALAPPDATA"), "/srv/data");
    EXPECT_EQ(p.get_env("APPDATA"), "/srv/data");
    EXPECT_EQ(p.get_env("TEMP"), "/var/tmp");

    // A variable that is set is used as it is, also when empty.
    env.set("USERPROFILE", "");
    env.set("PROGRAMFILES", "/usr/local/programs");
    EXPECT_EQ(p.get_env("USERPROFILE"), "");
    EXPECT_EQ(p.get_env("PROGRAMFILES"), "/usr/local/programs");

    // With HOME, USERPROFILE and XDG_DATA_HOME all gone, the home-based values have nothing to
    // build from and come back as nullopt.
    env.unset("HOME");
    env.unset("USERPROFILE");
    env.unset("XDG_DATA_HOME");
    EXPECT_EQ(p.get_env("USERPROFILE"), std::nullopt);
    EXPECT_EQ(p.get_env("APPDATA"), std::nullopt);
}

// The default folder is PROGRAMFILES joined with the product name, and the start menu sits under
// PROGRAMDATA/applications. The desktop is empty while no candidate folder exists, and Desktop
// wins once both names exist.
TEST_F(PosixPlatformTest, FolderOperationsWithTheShippedSettings) {
    EXPECT_EQ(get_default_install_dir(), "/opt/Qor Lumet");
    EXPECT_EQ(find_start_menu_path(), "/usr/local/share/applications/Qor Lumet");
    EXPECT_EQ(find_desktop_path(), "");
    std::filesystem::create_directories(home / "Рабочий стол");
    EXPECT_EQ(find_desktop_path(), home / "Рабочий стол");
    std::filesystem::create_directories(home / "Desktop");
    EXPECT_EQ(find_desktop_path(), home / "Desktop");
}

// An existing folder counts as success with no message. Each failure returns false and sends one
// message titled Error to the installed reporter: a fixed head naming the folder, then the
// system's text.
TEST_F(PosixPlatformTest, EnsureDirectoryCreatesParentsOrReportsTheSystemsText) {
    std::vector<std::string> messages;
    set_error_reporter([&](const std::string& title, const std::string& message) {
        EXPECT_EQ(title, "Error");
        messages.push_back(message);
    });
    EXPECT_TRUE(ensure_directory(home / "a/b/c"));
    EXPECT_TRUE(std::filesystem::is_directory(home / "a/b/c"));
    EXPECT_TRUE(ensure_directory(home / "a/b/c"));
    EXPECT_TRUE(messages.empty());

    { std::ofstream(home / "taken") << "x"; }
    EXPECT_FALSE(ensure_directory(home / "taken"));
    EXPECT_FALSE(ensure_directory(home / "taken/sub"));
    ASSERT_EQ(messages.size(), 2u);
    const std::string head = "Could not create folder:\n" + (home / "taken") + "\n\n";
    EXPECT_EQ(messages[0].substr(0, head.size()), head);
    EXPECT_GT(messages[0].size(), head.size());  // the system's text follows
}

// TEMP is HOME here, so the icon's name is where the link was planted. The link is replaced, and
// the file it pointed at keeps its content.
TEST_F(PosixPlatformTest, IconFileReplacesAPlantedLinkInsteadOfWritingThroughIt) {
    env.set("TEMP", home.path());
    const std::string victim = home / "victim.conf";
    { std::ofstream(victim) << "precious"; }
    const std::string icon = home / ".Qor Lumet_setup_icon.ico";
    std::filesystem::create_symlink(victim, icon);

    EXPECT_EQ(installer_icon_path(), icon);
    EXPECT_EQ(read_file(victim), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(icon));
    EXPECT_EQ(read_file(icon), *decode_base64(ICON_B64));
    // No temporary file stays behind.
    std::vector<std::string> names;
    // The sorted listing holds just the icon and the planted-at file: no temporary file is left.
    for (const auto& e : std::filesystem::directory_iterator(home.path()))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".Qor Lumet_setup_icon.ico", "victim.conf"}));
}

// Here the program file is main, with no extension. A main folder holding main gives that file and
// the folder, and a missing folder falls back to main directly inside it.
TEST_F(PosixPlatformTest, PayloadLookupOnARealFolder) {
    const std::string e = home / "extract";
    std::filesystem::create_directories(e + "/main");
    { std::ofstream(e + "/main/main") << "elf"; }
    const auto found = _find_embedded(e);
    EXPECT_EQ(found.exe_src, e + "/main/main");
    EXPECT_EQ(found.copy_src, e + "/main");
    const auto fallback = _find_embedded(home / "missing");
    EXPECT_EQ(fallback.exe_src, home / "missing/main");
    EXPECT_EQ(fallback.copy_src, home / "missing/main");
}

// The copy's success test reads the program file's size here: a link counts as what it points
// at, and anything but a regular file has no size.
TEST_F(PosixPlatformTest, FileSizeFollowsLinksAndHasNoneForWhatIsNoFile) {
    { std::ofstream(home / "five") << "12345"; }
    { std::ofstream(home / "empty"); }
    std::filesystem::create_directories(home / "folder");
    std::filesystem::create_symlink(home / "five", home / "link");
    std::filesystem::create_symlink(home / "gone", home / "dangling");
    // A size comes back only for a regular file, reached directly or through a link.
    struct Case {
        std::string name;
        std::optional<std::uintmax_t> size;
    } cases[] = {{"five", 5},
                 {"empty", 0},
                 {"link", 5},
                 {"folder", std::nullopt},
                 {"missing", std::nullopt},
                 {"dangling", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(p.file_size(home / c.name, error), c.size);
        // The error text is empty exactly when a size came back.
        EXPECT_EQ(error.empty(), c.size.has_value()) << "the system's text comes with a failure";
    }
    std::string error;
    // An empty path also has no size.
    EXPECT_EQ(p.file_size("", error), std::nullopt);
}

// A relative folder text is made absolute against the current folder and cleaned; an absolute
// one is kept exactly as typed.
TEST_F(PosixPlatformTest, AbsolutePathStartsAtTheCurrentFolder) {
    const std::string here = home / "start/here";
    std::filesystem::create_directories(here);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(here);
    // Relative texts are joined to the current folder, then "." segments and doubled slashes drop,
    // ".." steps up, and a trailing slash goes. The absolute text keeps its ".." and trailing
    // slash.
    struct Case {
        std::string text, absolute;
    } cases[] = {
        {"rel/dir", here + "/rel/dir"},
        {"../up", home / "start/up"},
        {"./dot/", here + "/dot"},
        {"a//b/./c/..", here + "/a/b"},
        {".", here},
        {"/opt/x/../Qor Lumet/", "/opt/x/../Qor Lumet/"},
    };
    for (const Case& c : cases) EXPECT_EQ(p.absolute_path(c.text), c.absolute) << c.text;
    // Restores the current folder so later tests in the process resolve relative paths as before.
    std::filesystem::current_path(before);
}

// The payload walk goes by the kinds of a folder's listing: a link is listed as a link,
// whatever it points at.
TEST_F(PosixPlatformTest, ListingGivesEachEntrysKindWithoutFollowingLinks) {
    // A folder, a file, a link to each, and a pipe: both links report Link, and the pipe reports
    // Other.
    const std::string dir = home / "listed";
    std::filesystem::create_directories(dir + "/folder");
    { std::ofstream(dir + "/file") << "x"; }
    std::filesystem::create_symlink(dir + "/folder", dir + "/folder-link");
    std::filesystem::create_symlink(dir + "/file", dir + "/file-link");
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
    std::vector<DirectoryEntry> entries = p.list_directory(dir);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    EXPECT_EQ(entries, (std::vector<DirectoryEntry>{{"file", EntryKind::File},
                                                    {"file-link", EntryKind::Link},
                                                    {"folder", EntryKind::Folder},
                                                    {"folder-link", EntryKind::Link},
                                                    {"pipe", EntryKind::Other}}));
    EXPECT_TRUE(p.list_directory(dir + "/folder").empty());
    // A missing path and a plain file both throw system_error, unlike an empty folder, which gives
    // an empty listing.
    EXPECT_THROW(p.list_directory(home / "missing"), std::system_error);
    EXPECT_THROW(p.list_directory(dir + "/file"), std::system_error);
}

TEST_F(PosixPlatformTest, WriteGrantGivesTheUsersGroupAccessWhenEnabled) {
    ASSERT_EQ(::access("/usr/bin/setfacl", X_OK), 0) << "needs setfacl (Debian package acl)";
    ASSERT_EQ(::access("/usr/bin/getfacl", X_OK), 0) << "needs getfacl (Debian package acl)";
    const std::string dir = home / "Qor Lumet";
    std::filesystem::create_directories(dir + "/sub");
    { std::ofstream(dir + "/sub/data.txt") << "x"; }
    Config cfg = shipped_config();
    grant_users_write_access(dir, cfg);  // off as shipped
    cfg.grant_folder_write = true;
    grant_users_write_access(dir, cfg);

    // Runs getfacl on the path in single quotes and collects its output. An empty result means the
    // file system keeps no ACLs.
    const auto acl = [](const std::string& path) {
        std::string out;
        FILE* f = ::popen(("/usr/bin/getfacl -p '" + path + "' 2>/dev/null").c_str(), "r");
        char buf[512];
        while (f && std::fgets(buf, sizeof buf, f)) out += buf;
        if (f) ::pclose(f);
        return out;
    };
    const std::string dir_acl = acl(dir + "/sub");
    ASSERT_FALSE(dir_acl.empty())
        << "getfacl read nothing: the temporary folder's file system has no ACLs";
    // Folders get both an access entry and a default entry giving the users group rwx. The file
    // gets rw-.
    EXPECT_NE(dir_acl.find("group:users:rwx"), std::string::npos) << dir_acl;
    EXPECT_NE(dir_acl.find("default:group:users:rwx"), std::string::npos) << dir_acl;
    EXPECT_NE(acl(dir + "/sub/data.txt").find("group:users:rw-"), std::string::npos);
}

// Admin means the effective user id is 0.
TEST_F(PosixPlatformTest, IsAdminIsTheEffectiveUserId) { EXPECT_EQ(is_admin(), ::geteuid() == 0); }

TEST_F(PosixPlatformTest, RelaunchHandsTheArgumentsToPkexecAsTheyAre) {
    // A stand-in pkexec that records the words it was given, one per NUL-ended record.
    TempDir bin;
    const std::string record = bin / "record";
    {
        std::ofstream script(bin / "pkexec");
        // The script writes to a temporary name and then renames it, so the record appears whole,
        // and the test waits only for it to exist.
        script
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$QOR_RECORD.tmp\"\n"
            << "mv \"$QOR_RECORD.tmp\" \"$QOR_RECORD\"\n";
    }
    std::filesystem::permissions(bin / "pkexec", std::filesystem::perms::owner_all);
    env.set("PATH", bin.path() + ":/usr/bin:/bin");
    env.set("QOR_RECORD", record);
    // DISPLAY is set while XAUTHORITY and WAYLAND_DISPLAY are unset, so DISPLAY is the only
    // variable passed on through /usr/bin/env.
    env.set("DISPLAY", ":7");
    env.unset("XAUTHORITY");
    env.unset("WAYLAND_DISPLAY");

    ElevatedStart start;
    start.executable = "/opt/My Tools/varnel";
    start.arguments = {"say \"hi\"", "it's", "$(id)", "C:\\Dir\\", "--elevated"};
    // The record is polled for up to 500 × 10 ms = 5 seconds.
    ASSERT_TRUE(p.start_elevated(start));
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string words = read_file(record);
    std::vector<std::string> got;
    // Each record ends in NUL, so the last find lands on the final byte and the loop stops right
    // after it.
    for (std::size_t at = 0; at < words.size();) {
        const auto end = words.find('\0', at);
        got.push_back(words.substr(at, end - at));
        at = end + 1;
    }
    // Each argument arrives as its own word, unchanged: quotes, "$(id)" and the trailing backslash
    // pass through with no shell between.
    EXPECT_EQ(got,
              (std::vector<std::string>{"/usr/bin/env", "DISPLAY=:7", "/opt/My Tools/varnel",
                                        "say \"hi\"", "it's", "$(id)", "C:\\Dir\\", "--elevated"}));
}

// EXPECT_EXIT runs the block in a child process. With no pkexec on PATH, run_as_admin_silent still
// ends the process with 0, and reaching _Exit(3) would fail the test.
TEST_F(PosixPlatformTest, RelaunchWithoutPkexecStillEndsTheProcessWithZero) {
    TempDir empty_path;
    EXPECT_EXIT(
        {
            ::setenv("PATH", empty_path.path().c_str(), 1);
            run_as_admin_silent();
            std::_Exit(3);  // not reached: the relaunch ends the process
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace varnel::testing
