// What the installer writes on this machine, for real: the uninstall entry of two installers
// running at once, the modes of folders and program files whatever the umask, and the removal
// of a failed run's files below a folder whose path is near the system's limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "installer/sysops/config.h"
#include "installer/sysops/created_files_removal.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/posix/ini_registry.h"
#include "installer/sysops/sysops.h"
#include "posix_test_support.h"

namespace varnel {
namespace {
namespace fs = std::filesystem;

// Two installers register at the same moment, each for its own folder; the entry must name
// one of them in every value that names a folder, and hold all nine values.
TEST(InstallerFilesPosix, TwoInstallersAtOnceLeaveAnEntryThatNamesOneFolder) {
    testing::TempDir tmp;
    testing::EnvGuard env;
    env.set("QOR_REGISTRY_ROOT", tmp / "registry");
    Config cfg = shipped_config();
    cfg.require_admin = false;
    const std::string folders[2] = {tmp / "A", tmp / "B"};
    for (const auto& f : folders) fs::create_directories(f);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        pid_t pids[2];
        for (int i = 0; i < 2; ++i) {
            pids[i] = ::fork();
            if (pids[i] == 0) {
                ::close(start[1]);
                char c;
                (void)::read(start[0], &c, 1);  // both go when the pipe closes
                register_uninstaller(folders[i], folders[i] + "/main", cfg);
                ::_exit(0);
            }
        }
        ::close(start[0]);
        ::close(start[1]);
        for (const pid_t pid : pids) {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        const auto values = posix::read_ini_key(
            posix::registry_root_folder(RegistryRoot::CurrentUser), cfg.reg_uninstall_path);
        ASSERT_TRUE(values);
        std::map<std::string, std::string> by_name;
        for (const auto& v : *values)
            by_name[v.name] =
                v.type == posix::RegistryValue::Type::Dword ? std::to_string(v.dword) : v.text;
        ASSERT_EQ(by_name.size(), 9u);
        EXPECT_EQ(by_name["DisplayVersion"], cfg.app_version);
        const std::string& named = by_name["InstallLocation"];
        ASSERT_TRUE(named == folders[0] || named == folders[1]) << named;
        EXPECT_EQ(by_name["DisplayIcon"], named + "/main");
        for (const char* command : {"UninstallString", "QuietUninstallString"})
            EXPECT_NE(by_name[command].find("\"" + named + "/Uninstall_"), std::string::npos)
                << command << ": " << by_name[command];
    }
}

// Whether another process can hold `folder` without waiting right now (0: it can, 1: it is
// held, 2: an error).
int try_hold_in_another_process(const std::string& folder) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::string error;
        const auto hold = platform().hold_folder(folder, false, error);
        ::_exit(hold ? 0 : error.empty() ? 1 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

// One installer at a time holds an installation folder; the hold ends with its holder.
TEST(InstallerFilesPosix, AnInstallationFolderIsHeldByOneInstallerAtATime) {
    testing::TempDir tmp;
    const std::string folder = tmp / "Qor Lumet";
    fs::create_directories(folder);
    EXPECT_EQ(try_hold_in_another_process(folder), 0);
    std::string error;
    auto hold = platform().hold_folder(folder, false, error);
    ASSERT_TRUE(hold) << error;
    EXPECT_EQ(try_hold_in_another_process(folder), 1);
    hold.reset();
    EXPECT_EQ(try_hold_in_another_process(folder), 0);
    EXPECT_EQ(try_hold_in_another_process(tmp / "missing"), 2);
}

// The modes of what the installer makes: the installation folder and its parents, a folder
// of the payload, a program file, a registry key's folder.
std::map<std::string, mode_t> modes_made_under_umask(mode_t mask, const std::string& base) {
    const mode_t before = ::umask(mask);
    Platform& p = platform();
    std::string error;
    EXPECT_TRUE(p.create_directories(base + "/programs/Qor Lumet", error)) << error;
    const std::string source = base + "/source-main";
    std::ofstream(source) << "program";
    ::chmod(source.c_str(), 0755);
    p.make_tree_writer(base + "/programs/Qor Lumet")->copy(source, "plugins/main");
    testing::EnvGuard env;
    env.set("QOR_REGISTRY_ROOT", base + "/registry");
    auto key = p.create_registry_key(RegistryRoot::CurrentUser, "Software\\Qor");
    EXPECT_TRUE(key && key->set_string("A", "b") && key->commit());
    key.reset();
    ::umask(before);
    std::map<std::string, mode_t> modes;
    for (const char* rel :
         {"programs", "programs/Qor Lumet", "programs/Qor Lumet/plugins",
          "programs/Qor Lumet/plugins/main", "registry/HKEY_CURRENT_USER/Software"}) {
        struct stat st {};
        EXPECT_EQ(::stat((base + "/" + rel).c_str(), &st), 0) << rel;
        modes[rel] = st.st_mode & 07777;
    }
    return modes;
}

TEST(InstallerFilesPosix, ModesDoNotDependOnTheUmask) {
    testing::TempDir usual;
    const auto expected = modes_made_under_umask(022, usual.path());
    EXPECT_EQ(expected.at("programs/Qor Lumet"), 0755u);
    EXPECT_EQ(expected.at("programs/Qor Lumet/plugins/main"), 0755u);
    for (const mode_t mask : {mode_t(0), mode_t(077), mode_t(027)}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        testing::TempDir other;
        EXPECT_EQ(modes_made_under_umask(mask, other.path()), expected);
    }
}

// A failed run's files below a folder whose path is 4,090 bytes long: their full paths are too
// long to name, and they are still removed.
TEST(InstallerFilesPosix, CreatedFilesBelowAVeryLongFolderPathAreRemoved) {
    testing::TempDir tmp;
    std::string folder = tmp.path();
    while (folder.size() < 4090) {
        const std::size_t left = 4090 - folder.size() - 1;
        folder += "/" + std::string(std::min<std::size_t>(left, 200), 'd');
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0) << folder.size();
    }
    ASSERT_EQ(folder.size(), 4090u);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    const std::vector<std::string> names{"libanalyzer.so", "liblindrel.so"};
    std::vector<std::string> created;
    for (const auto& name : names) {
        const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0755);
        ASSERT_GE(fd, 0);
        ::close(fd);
        created.push_back(folder + "/" + name);
    }
    remove_created_files(platform(), created, folder);
    for (const auto& name : names) {
        struct stat st {};
        EXPECT_NE(::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0) << name << " stayed";
    }
    ::close(dir);
}

}  // namespace
}  // namespace varnel
