// Ending the processes of one program file, proven on programs this test places and starts
// in its own temporary folders only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "installer/sysops/platform.h"
#include "installer/sysops/posix/posix_process.h"
#include "installer/sysops/sysops.h"
#include "posix_test_support.h"

extern char** environ;

namespace varnel::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A process started from `path` (a copy of sleep), asked to sleep a minute.
class Sleeper {
  public:
    explicit Sleeper(const std::string& path) {
        char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("60"), nullptr};
        if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0)
            throw std::runtime_error("cannot start " + path);
    }
    ~Sleeper() {
        if (!reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // The signal that ended it, 0 while it still runs (after waiting up to `timeout`).
    int end_signal(std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        do {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        } while (Clock::now() < deadline);
        return 0;
    }

  private:
    pid_t pid_ = 0;
    bool reaped_ = false;
};

// A copy of sleep at `path` (its folders made).
std::string sleep_copy(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file("/bin/sleep", path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// The processes started from the file `name` in the folder at `folder`.
std::optional<std::vector<int>> started_from(const std::string& folder, const std::string& name) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + folder);
    auto found = posix::processes_of_program(fd, name);
    ::close(fd);
    return found;
}

// The installation's program and an unrelated program of the same name ("main") in another
// folder: only the processes of the installation's program file end, however many.
TEST(ProcessTest, EndsEveryProcessOfThatProgramFileAndNoOther) {
    TempDir dir;
    const std::string program = sleep_copy(dir / "Qor Lumet/main");
    const std::string other = sleep_copy(dir / "other/main");
    Sleeper first(program);
    Sleeper second(program);
    Sleeper unrelated(other);
    std::this_thread::sleep_for(100ms);  // each has replaced its image by now

    const auto found = started_from(dir / "Qor Lumet", "main");
    ASSERT_TRUE(found);
    EXPECT_EQ(std::set<int>(found->begin(), found->end()),
              (std::set<int>{first.pid(), second.pid()}));

    const auto start = Clock::now();
    close_process(program);
    EXPECT_GE(Clock::now() - start, 1500ms);  // the pause after ending them

    EXPECT_EQ(first.end_signal(2s), SIGKILL);
    EXPECT_EQ(second.end_signal(2s), SIGKILL);
    EXPECT_EQ(unrelated.end_signal(100ms), 0) << "a program of the same name elsewhere was ended";
}

// A link standing at the program's name is no program file: what it points at is not ended.
TEST(ProcessTest, ALinkAtTheProgramsNameEndsNothing) {
    TempDir dir;
    const std::string elsewhere = sleep_copy(dir / "elsewhere/tool");
    std::filesystem::create_directories(dir / "Qor Lumet");
    std::filesystem::create_symlink(elsewhere, dir / "Qor Lumet/main");
    Sleeper running(elsewhere);
    std::this_thread::sleep_for(100ms);
    close_process(dir / "Qor Lumet/main");
    EXPECT_EQ(running.end_signal(100ms), 0);
}

// A hard-linked snapshot of the installation (cp -al) holds the very same program file; what
// runs from the snapshot is not the installation's and is left running, and the other way
// round.
TEST(ProcessTest, TheSameFileRunFromAnotherFolderIsNotEnded) {
    TempDir dir;
    const std::string program = sleep_copy(dir / "Qor Lumet/main");
    std::filesystem::create_directories(dir / "snapshot");
    std::filesystem::create_hard_link(program, dir / "snapshot/main");
    Sleeper installed(program);
    Sleeper snapshot(dir / "snapshot/main");
    std::this_thread::sleep_for(100ms);

    close_process(dir / "snapshot/main");
    EXPECT_EQ(installed.end_signal(100ms), 0) << "the installation's program was ended";
    EXPECT_EQ(snapshot.end_signal(2s), SIGKILL);
}

// The folder opened, then swapped for a link to a folder where another program called main
// runs: ending goes through what was opened, so nothing of the other folder is ended.
TEST(ProcessTest, EndingWorksInTheOpenedFolderNotAtItsPath) {
    TempDir dir;
    const std::string program = sleep_copy(dir / "Qor Lumet/main");
    const std::string other = sleep_copy(dir / "other/main");
    std::string error;
    const auto folder = make_native_platform()->open_folder(dir / "Qor Lumet", error);
    ASSERT_TRUE(folder) << error;
    std::filesystem::rename(dir / "Qor Lumet", dir / "moved aside");
    std::filesystem::create_directory_symlink(dir / "other", dir / "Qor Lumet");
    Sleeper unrelated(other);
    Sleeper ours(dir / "moved aside/main");
    std::this_thread::sleep_for(100ms);

    EXPECT_FALSE(folder->still_at_path());
    close_process(*folder, "main");
    EXPECT_EQ(unrelated.end_signal(100ms), 0) << "a program in the link's target was ended";
    EXPECT_EQ(ours.end_signal(2s), SIGKILL);
}

TEST(ProcessTest, MissingProgramReturnsAfterThePause) {
    TempDir dir;
    const auto start = Clock::now();
    close_process(dir / "no such program");
    EXPECT_GE(Clock::now() - start, 1500ms);
    EXPECT_LT(Clock::now() - start, 10s);
}

TEST(ProcessTest, LookupNeverListsTheCallingProcess) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    // A child of the same program file: proves the lookup sees that file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const auto found = started_from(std::filesystem::path(self).parent_path(),
                                    std::filesystem::path(self).filename());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(found);
    EXPECT_NE(std::find(found->begin(), found->end(), child), found->end());
    EXPECT_EQ(std::find(found->begin(), found->end(), ::getpid()), found->end());
}

TEST(ProcessTest, ChildProcessesRunWithoutAShellAndTimeOut) {
    TempDir dir;
    // A missing program is a failed start, not an error.
    EXPECT_FALSE(posix::spawn_detached({dir / "no-such-program"}));
    EXPECT_EQ(posix::run_and_wait({dir / "no-such-program"}, 1s), std::nullopt);
    // Arguments reach the program as they are: no shell expands them.
    const std::string marker = dir / "$(touch injected) `x`";
    EXPECT_EQ(posix::run_and_wait({"/usr/bin/touch", marker}, 5s), 0);
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_FALSE(std::filesystem::exists("injected"));
    // A program that outlives the time-out is ended.
    const auto start = Clock::now();
    EXPECT_EQ(posix::run_and_wait({"/bin/sleep", "30"}, 200ms), std::nullopt);
    EXPECT_LT(Clock::now() - start, 5s);
}

}  // namespace
}  // namespace varnel::testing
