// Uninstallation on this machine's stand-ins, for real in a temporary root: desktop entries,
// the INI registry, links that must go as links, and the running program unlinking itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "installer/sysops/platform.h"
#include "installer/sysops/posix/ini_registry.h"
#include "installer/sysops/sysops.h"
#include "installer/sysops/uninstall_removal.h"
#include "posix_test_support.h"

namespace varnel::testing {
namespace {
namespace fs = std::filesystem;

void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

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
        for (const char* name : {"main", "libanalyzer.so", "liblindrel.so"})
            write(dir + "/" + name, "binary");
        write(dir + "/Qor Lumet.png", "png");
        ASSERT_TRUE(create_shortcut(exe, desktop_link, dir, dir + "/Qor Lumet.png"));
        ASSERT_TRUE(create_shortcut(exe, menu + "/Qor Lumet.desktop", dir, dir + "/Qor Lumet.png"));
        register_uninstaller(dir, exe);
        ASSERT_TRUE(fs::exists(root / "registry/HKEY_LOCAL_MACHINE/SOFTWARE"));
    }

    UninstallReport uninstall() {
        UninstallRequest request;
        request.program_path = exe;
        request.payload_files = {"main", "libanalyzer.so", "liblindrel.so"};
        // Running copies are ended by image name: a name no other program on this machine
        // carries, so that the test ends nothing.
        Config cfg = shipped_config();
        cfg.exe_filename = "qor-uninstall-test-" + std::to_string(::getpid());
        return uninstall_installation(request, cfg);
    }

    TempDir root;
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

// The installer wrote its paths through a linked folder; the running program knows its file by
// the resolved path. The entry and the shortcuts are still recognised as this installation's.
TEST(UninstallPosixLinkedFolder, EntryAndShortcutsNamedThroughALinkAreOurs) {
    TempDir root;
    EnvGuard env;
    for (const char* name : {"USERPROFILE", "PUBLIC", "APPDATA", "XDG_DATA_HOME"}) env.unset(name);
    env.set("HOME", root / "home");
    env.set("PROGRAMDATA", root / "programdata");
    env.set("QOR_REGISTRY_ROOT", root / "registry");
    fs::create_directories(root / "home/Desktop");
    fs::create_directories(root / "real/Qor Lumet");
    fs::create_directory_symlink(root / "real", root / "linked");
    const std::string linked_dir = root / "linked/Qor Lumet";
    write(linked_dir + "/main", "binary");
    ASSERT_TRUE(create_shortcut(linked_dir + "/main", root / "home/Desktop/Qor Lumet.desktop"));
    register_uninstaller(linked_dir, linked_dir + "/main");

    UninstallRequest request;
    request.program_path = root / "real/Qor Lumet/main";  // as /proc/self/exe names it
    request.payload_files = {"main"};
    Config cfg = shipped_config();
    cfg.exe_filename = "qor-uninstall-test-" + std::to_string(::getpid());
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
