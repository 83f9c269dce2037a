// The unpack folder is held for its run's life: a run killed with SIGKILL leaves it, and the
// next run removes it, while the folder of a run still going stays.
#include "installer/ui/unpack_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/sandbox.h"

namespace varnel {
namespace {
namespace fs = std::filesystem;

struct UnpackRun {
    pid_t pid = -1;
    std::string folder;
};

// A process that makes its unpack folder below `tmp`, writes a file into it, names the folder
// on a pipe and waits to be killed.
UnpackRun start_run(const std::string& tmp) {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    UnpackRun run;
    run.pid = ::fork();
    if (run.pid == 0) {
        ::close(out[0]);
        UnpackFolder folder(tmp);
        std::ofstream(folder.path() + "/libanalyzer.so") << "half";
        const std::string line = folder.path() + "\n";
        if (::write(out[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            ::_exit(1);
        for (;;) ::pause();
    }
    ::close(out[1]);
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') run.folder += c;
    ::close(out[0]);
    return run;
}

void kill_run(const UnpackRun& run) {
    ::kill(run.pid, SIGKILL);
    int status = 0;
    ::waitpid(run.pid, &status, 0);
}

TEST(UnpackFolder, TheNextRunRemovesTheFolderOfAKilledRunAndKeepsALiveOne) {
    testing::Sandbox box;
    const std::string tmp = box.path("tmp");
    const UnpackRun killed = start_run(tmp);
    const UnpackRun alive = start_run(tmp);
    ASSERT_TRUE(fs::is_directory(killed.folder));
    ASSERT_TRUE(fs::is_directory(alive.folder));
    kill_run(killed);
    ASSERT_TRUE(fs::exists(killed.folder + "/libanalyzer.so")) << "a SIGKILL cleans nothing";
    // Look-alikes that are no unpack folder of this installer stay.
    fs::create_directories(tmp + "/varnel-notours");
    std::ofstream(tmp + "/varnel-ABCDEF") << "a file, not a folder";
    {
        UnpackFolder next(tmp);
        ASSERT_FALSE(next.path().empty()) << next.error();
        EXPECT_FALSE(fs::exists(killed.folder)) << "the killed run's folder stayed";
        EXPECT_TRUE(fs::exists(alive.folder + "/libanalyzer.so")) << "a live run's folder went";
        EXPECT_TRUE(fs::is_directory(tmp + "/varnel-notours"));
        EXPECT_TRUE(fs::is_regular_file(tmp + "/varnel-ABCDEF"));
        struct stat st {};
        ASSERT_EQ(::stat(next.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
    kill_run(alive);
    EXPECT_EQ(sweep_abandoned_unpack_folders(tmp), 1);
    EXPECT_FALSE(fs::exists(alive.folder));
}

TEST(UnpackFolder, ALinkInTheFolderIsRemovedAsALink) {
    testing::Sandbox box;
    const std::string tmp = box.path("tmp");
    const std::string outside = box.path("outside");
    fs::create_directories(outside);
    std::ofstream(outside + "/keep") << "the user's";
    const UnpackRun killed = start_run(tmp);
    fs::create_directory_symlink(outside, killed.folder + "/link");
    kill_run(killed);
    EXPECT_EQ(sweep_abandoned_unpack_folders(tmp), 1);
    EXPECT_FALSE(fs::exists(killed.folder));
    EXPECT_TRUE(fs::exists(outside + "/keep"));
}

}  // namespace
}  // namespace varnel
