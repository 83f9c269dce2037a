// Uninstallation on this machine's stand-ins, for real in a temporary root: desktop entries,
// the INI registry, links that must go as links, and the running program unlinking itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "installer/sysops/platform.h"
#include "installer/sysops/posix/ini_registry.h"
#include "installer/sysops/sysops.h"
#include "installer/sysops/uninstall_removal.h"
#include "installer/sysops/uninstall_summary.h"
#include "posix_test_support.h"
#include "tests/installer_ui/support/quiet_platform.h"

namespace varnel::testing {
namespace {
namespace fs = std::filesystem;

void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The folder of this test program: a root made there is on the file system of the running
// image, so that the image can be given a second name inside it.
std::string own_folder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Gives the running program's image (the file, not a copy) the name `path`, so that an
// installed program file there is this running program, as for the real uninstaller.
void link_running_image(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    if (::linkat(AT_FDCWD, "/proc/self/exe", AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
        throw std::runtime_error("cannot link the running image at " + path);
}

const std::string kBuilt = "binary";
const std::vector<qor::ShippedFile> kShipped = {
    {"libanalyzer.so", kBuilt.size(), qor::digest_of(kBuilt)},
    {"liblindrel.so", kBuilt.size(), qor::digest_of(kBuilt)}};

class UninstallPosixTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"USERPROFILE", "LOCALAPPDATA", "APPDATA", "PUBLIC", "TEMP",
                                 "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            env.unset(name);
        env.set("HOME", root / "home");
        env.set("PROGRAMDATA", root / "programdata");
        env.set("QOR_REGISTRY_ROOT", root / "registry");
        fs::create_directories(root / "home/Desktop");
        fs::create_directories(dir);
        link_running_image(exe);
        for (const char* name : {"libanalyzer.so", "liblindrel.so"})
            write(dir + "/" + name, kBuilt);
        write(dir + "/Qor Lumet.png", icon_bytes());
        ASSERT_TRUE(create_shortcut(exe, desktop_link, dir, dir + "/Qor Lumet.png"));
        ASSERT_TRUE(create_shortcut(exe, menu + "/Qor Lumet.desktop", dir, dir + "/Qor Lumet.png"));
        register_uninstaller(dir, exe);
        ASSERT_TRUE(fs::exists(root / "registry/HKEY_LOCAL_MACHINE/SOFTWARE"));
    }

    UninstallRequest request() const {
        UninstallRequest r;
        r.program_path = exe;
        r.payload_files = kShipped;
        r.desktop_entry_icon = platform().shell_link_icon_beside_program();
        r.desktop_entry_icon_bytes = icon_bytes();
        return r;
    }
    // What the installer writes as the shortcuts' icon.
    static std::string icon_bytes() {
        return make_native_platform()->shell_link_icon_bytes().value();
    }
    UninstallReport uninstall() { return uninstall_installation(request()); }

    TempDir root{own_folder()};
    // The program file here is this test program's image, which other tests run at the same
    // time: ending its copies is only recorded.
    QuietPlatform quiet;
    ScopedPlatform scoped{quiet};
    EnvGuard env;
    const std::string dir = root / "programs/Qor Lumet";
    const std::string exe = dir + "/main";
    const std::string desktop_link = root / "home/Desktop/Qor Lumet.desktop";
    const std::string menu = root / "programdata/applications/Qor Lumet";
};

TEST_F(UninstallPosixTest, LeavesTheRootAsItWas) {
    const UninstallReport report = uninstall();
    EXPECT_TRUE(report.failed.empty()) << uninstall_summary(report);
    EXPECT_TRUE(report.not_ours.empty()) << uninstall_summary(report);
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_FALSE(fs::exists(desktop_link));
    EXPECT_FALSE(fs::exists(menu));
    EXPECT_TRUE(fs::is_directory(root / "programdata/applications"));
    // The key's file and the stand-in's key folders above it are gone; the root folder stays.
    EXPECT_TRUE(fs::is_empty(root / "registry/HKEY_LOCAL_MACHINE"));
    // Only copies of this very program file were to be ended.
    EXPECT_EQ(quiet.kills(), std::vector<std::string>{exe});
}

// The question is open; meanwhile the folder is moved away and a link put in its place. Nothing
// is removed, neither in the link's target nor in the folder that was opened.
TEST_F(UninstallPosixTest, AFolderSwappedForALinkWhileTheQuestionIsOpenIsNotEntered) {
    InstallationCheck check = check_installation(request());
    ASSERT_EQ(check.kind, InstallationKind::Registered);
    const std::string victim = root / "victim";
    write(victim + "/libanalyzer.so", kBuilt);
    write(victim + "/Uninstall_Qor Lumet.vbs", "the victim's");
    fs::rename(dir, root / "moved away");
    fs::create_directory_symlink(victim, dir);
    const UninstallReport report = uninstall_installation(std::move(check), request());
    EXPECT_EQ(read_file(victim + "/libanalyzer.so"), kBuilt);
    EXPECT_EQ(read_file(victim + "/Uninstall_Qor Lumet.vbs"), "the victim's");
    EXPECT_TRUE(fs::is_symlink(dir));
    EXPECT_TRUE(report.folder_replaced);
    EXPECT_TRUE(fs::exists(root / "moved away/libanalyzer.so"));
    EXPECT_TRUE(fs::exists(root / "moved away/main"));
    EXPECT_TRUE(quiet.kills().empty());
}

// A copy of the program folder (a download, a build folder): its script names the real
// installation. Nothing anywhere changes.
TEST_F(UninstallPosixTest, ACopyOfTheProgramFolderRemovesNothing) {
    const std::string copy = root / "Downloads/Qor Lumet";
    fs::create_directories(root / "Downloads");
    fs::copy(dir, copy, fs::copy_options::recursive);
    UninstallRequest r = request();
    r.program_path = copy + "/main";
    const UninstallReport report = uninstall_installation(r);
    EXPECT_EQ(report.not_installation,
              "it is a copy: its uninstall script belongs to the installation in " + dir);
    for (const char* name :
         {"main", "libanalyzer.so", "liblindrel.so", "Qor Lumet.png", "Uninstall_Qor Lumet.vbs"}) {
        EXPECT_TRUE(fs::exists(copy + "/" + name)) << name;
        EXPECT_TRUE(fs::exists(dir + "/" + name)) << name;
    }
    EXPECT_TRUE(fs::exists(desktop_link));
    EXPECT_TRUE(quiet.kills().empty());
}

// Only the uninstall script can tell this folder is an installation; what stands at its name
// (a pipe, a link to a real script) never makes it one, and never blocks the check. A link in
// place of the folder itself is refused too.
TEST_F(UninstallPosixTest, WhatStandsWhereTheInstallationIsRecognisedIsNeverFollowed) {
    std::string error;
    ASSERT_TRUE(posix::delete_ini_key(posix::registry_root_folder(RegistryRoot::LocalMachine),
                                      REG_UNINSTALL_PATH, error));
    const std::string script = dir + "/Uninstall_Qor Lumet.vbs";
    ASSERT_EQ(check_installation(request()).kind, InstallationKind::Scripted);
    fs::rename(script, root / "real script.vbs");
    fs::create_symlink(root / "real script.vbs", script);
    EXPECT_EQ(check_installation(request()).kind, InstallationKind::None);
    fs::remove(script);
    ASSERT_EQ(::mkfifo(script.c_str(), 0644), 0);
    const InstallationCheck piped = check_installation(request());
    EXPECT_EQ(piped.kind, InstallationKind::None);
    EXPECT_EQ(piped.reason,
              "no uninstall entry names this folder, and its Uninstall_Qor Lumet.vbs "
              "is not the one the installer writes");
    fs::remove(script);
    fs::rename(root / "real script.vbs", script);
    fs::rename(dir, root / "real folder");
    fs::create_directory_symlink(root / "real folder", dir);
    const InstallationCheck linked = check_installation(request());
    EXPECT_EQ(linked.kind, InstallationKind::None);
    EXPECT_EQ(linked.reason, "the folder cannot be opened: a link stands in place of the folder");
}

// The entry's file as the uninstaller may find it: a pipe or a folder is a failure with a
// clear line (and never blocks); CR LF line ends are read as line ends.
TEST_F(UninstallPosixTest, WhatStandsAtTheEntrysFileEndsInAClearLine) {
    const std::string entry =
        root /
        "registry/HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/Uninstall/"
        "Qor Lumet.ini";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string failure;  // "" : the entry is read and removed
    };
    const Case cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(entry.c_str(), 0644), 0); },
         "could not be read: not a regular file (a pipe or a device stands where the entry's "
         "file belongs)"},
        {"a folder", [&] { fs::create_directory(entry); },
         "could not be read: a folder stands where the entry's file belongs"},
        {"CR LF line ends",
         [&] { write(entry, "[SOFTWARE\\Microsoft]\r\nInstallLocation=sz:" + dir + "\r\n"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(entry);
        c.make();
        // The script is gone: only the entry can tell that this folder is the installation.
        fs::remove(dir + "/Uninstall_Qor Lumet.vbs");
        const UninstallReport report = uninstall();
        const std::string summary = uninstall_summary(report);
        if (c.failure.empty()) {
            EXPECT_FALSE(fs::exists(entry)) << summary;
            EXPECT_FALSE(fs::exists(dir)) << summary;
            continue;
        }
        EXPECT_NE(summary.find("HKEY_LOCAL_MACHINE\\" + std::string(REG_UNINSTALL_PATH) + ": " +
                               c.failure.substr(std::string("could not be read: ").size())),
                  std::string::npos)
            << summary;
        EXPECT_TRUE(uninstall_incomplete(report));
        EXPECT_TRUE(fs::exists(exe)) << "nothing is removed from a folder nothing names";
        fs::remove_all(entry);
    }
}

TEST_F(UninstallPosixTest, LinksGoAsLinksAndTheirTargetsStay) {
    const std::string precious = root / "precious.png";
    write(precious, "keep me");
    fs::remove(dir + "/Qor Lumet.png");
    fs::create_symlink(precious, dir + "/Qor Lumet.png");
    fs::remove(dir + "/liblindrel.so");
    fs::create_symlink(root / "elsewhere", dir + "/liblindrel.so");  // dangling
    uninstall();
    EXPECT_EQ(read_file(precious), "keep me");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "/Qor Lumet.png")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "/liblindrel.so")));
}

TEST_F(UninstallPosixTest, DesktopEntryOfAnotherProgramAndAPlantedLinkStay) {
    write(desktop_link, "[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n");
    const std::string planted = root / "home/Desktop/elsewhere.desktop";
    write(planted, "[Desktop Entry]\nExec=\"" + exe + "\"\n");
    fs::remove(menu + "/Qor Lumet.desktop");
    fs::create_symlink(planted, menu + "/Qor Lumet.desktop");
    const UninstallReport report = uninstall();
    EXPECT_TRUE(fs::exists(desktop_link));
    EXPECT_TRUE(fs::is_symlink(menu + "/Qor Lumet.desktop"));
    EXPECT_TRUE(fs::exists(planted));
    EXPECT_EQ(report.not_ours.size(), 2u) << uninstall_summary(report);
}

// A pipe at a shortcut's name is named for what it is, and never opened.
TEST_F(UninstallPosixTest, APipeAtAShortcutsNameIsNamedAsOne) {
    fs::remove(desktop_link);
    ASSERT_EQ(::mkfifo(desktop_link.c_str(), 0644), 0);
    const UninstallReport report = uninstall();
    EXPECT_TRUE(fs::is_fifo(desktop_link));
    ASSERT_EQ(report.not_ours.size(), 1u) << uninstall_summary(report);
    EXPECT_EQ(report.not_ours[0].path, desktop_link);
    EXPECT_EQ(report.not_ours[0].reason,
              "a pipe or a device stands where the shortcut was written");
}

TEST_F(UninstallPosixTest, UserFileKeepsTheFolderAndTheEntryOfAnotherFolderStays) {
    write(dir + "/notes.txt", "mine");
    const std::string other_root = root / "other";
    env.set("QOR_REGISTRY_ROOT", other_root);
    Config per_user = shipped_config();
    per_user.require_admin = false;
    register_uninstaller(root / "elsewhere", root / "elsewhere/main", per_user);
    const UninstallReport report = uninstall();
    EXPECT_EQ(read_file(dir + "/notes.txt"), "mine");
    EXPECT_EQ(report.user_files, (std::vector<std::string>{"notes.txt"}));
    EXPECT_FALSE(fs::exists(exe));
    EXPECT_TRUE(posix::read_ini_key(posix::registry_root_folder(RegistryRoot::CurrentUser),
                                    REG_UNINSTALL_PATH));
}

// An installer killed while it wrote left its temporary files beside the program files: they
// are this product's and go; a look-alike of the user's own stays (and keeps the folder).
TEST_F(UninstallPosixTest, TheInstallersUnfinishedFilesGoWithTheInstallation) {
    const std::vector<std::string> unfinished{".liblindrel.so.Ab12Cd", ".main.000000",
                                              ".Uninstall_Qor Lumet.vbs.xYz987"};
    for (const std::string& name : unfinished) write(dir + "/" + name, "");
    write(dir + "/.notes.txt.Ab12Cd", "the user's");
    const UninstallReport report = uninstall();
    EXPECT_EQ(report.user_files, (std::vector<std::string>{".notes.txt.Ab12Cd"}))
        << uninstall_summary(report);
    for (const std::string& name : unfinished) EXPECT_FALSE(fs::exists(dir + "/" + name)) << name;
    EXPECT_EQ(read_file(dir + "/.notes.txt.Ab12Cd"), "the user's");
}

// The installer wrote its paths through a linked folder; the running program knows its file by
// the resolved path. The entry and the shortcuts are still recognised as this installation's.
TEST(UninstallPosixLinkedFolder, EntryAndShortcutsNamedThroughALinkAreOurs) {
    TempDir root{own_folder()};
    QuietPlatform quiet;
    ScopedPlatform scoped{quiet};
    EnvGuard env;
    for (const char* name : {"USERPROFILE", "PUBLIC", "APPDATA", "XDG_DATA_HOME"}) env.unset(name);
    env.set("HOME", root / "home");
    env.set("PROGRAMDATA", root / "programdata");
    env.set("QOR_REGISTRY_ROOT", root / "registry");
    fs::create_directories(root / "home/Desktop");
    fs::create_directories(root / "real/Qor Lumet");
    fs::create_directory_symlink(root / "real", root / "linked");
    const std::string linked_dir = root / "linked/Qor Lumet";
    link_running_image(linked_dir + "/main");
    ASSERT_TRUE(create_shortcut(linked_dir + "/main", root / "home/Desktop/Qor Lumet.desktop"));
    register_uninstaller(linked_dir, linked_dir + "/main");

    UninstallRequest request;
    request.program_path = root / "real/Qor Lumet/main";  // as /proc/self/exe names it
    const Config cfg = shipped_config();
    const UninstallReport report = uninstall_installation(request, cfg);
    EXPECT_TRUE(report.not_ours.empty()) << uninstall_summary(report, cfg);
    EXPECT_FALSE(fs::exists(root / "home/Desktop/Qor Lumet.desktop"));
    EXPECT_FALSE(fs::exists(root / "real/Qor Lumet"));
    EXPECT_FALSE(posix::read_ini_key(posix::registry_root_folder(RegistryRoot::LocalMachine),
                                     REG_UNINSTALL_PATH));
    // The link to the folder is the user's: it stays.
    EXPECT_TRUE(fs::is_symlink(root / "linked"));
}

TEST(IniRegistryDelete, MissingKeyCountsAsDeletedAndUnusablePathsFail) {
    TempDir root;
    std::string error;
    EXPECT_TRUE(posix::delete_ini_key(root.path(), "A\\B", error));
    EXPECT_FALSE(posix::delete_ini_key(root.path(), "A\\..\\B", error));
    // A folder standing where the key's file would be is not removed.
    fs::create_directories(root / "A/B.ini");
    EXPECT_FALSE(posix::delete_ini_key(root.path(), "A\\B", error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(root / "A/B.ini"));
}

TEST(PosixEntryKind, LinksAreNotFollowed) {
    TempDir root;
    Platform& p = platform();
    write(root / "file", "x");
    fs::create_directories(root / "folder");
    fs::create_symlink(root / "folder", root / "link");
    EXPECT_EQ(p.entry_kind(root / "file"), EntryKind::File);
    EXPECT_EQ(p.entry_kind(root / "folder"), EntryKind::Folder);
    EXPECT_EQ(p.entry_kind(root / "link"), EntryKind::Link);
    EXPECT_EQ(p.entry_kind(root / "none"), EntryKind::Missing);
    std::string error;
    EXPECT_TRUE(p.remove_file(root / "link", error));
    EXPECT_TRUE(fs::is_directory(root / "folder"));
    write(root / "folder/x", "x");
    EXPECT_FALSE(p.remove_empty_directory(root / "folder", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(p.remove_at_restart(root / "file", error));
}

}  // namespace
}  // namespace varnel::testing
