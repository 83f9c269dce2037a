// Ending processes by image name, proven on uniquely named children of this test only.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "installer/sysops/posix/posix_process.h"
#include "installer/sysops/sysops.h"
#include "posix_test_support.h"

extern char** environ;

namespace varnel::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string unique_name(const char* prefix) {
    std::random_device rd;
    std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
                        static_cast<std::uint64_t>(::getpid()));
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(gen()));
    return std::string(prefix) + buf;
}

// A copy of sleep under a name that no other program carries, started with "60".
class NamedSleeper {
  public:
    NamedSleeper(const TempDir& dir, const char* prefix) : name_(unique_name(prefix)) {
        const std::string path = dir / name_;
        std::filesystem::copy_file("/bin/sleep", path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("60"), nullptr};
        if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0)
            throw std::runtime_error("cannot start " + path);
    }
    ~NamedSleeper() {
        if (!reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return name_; }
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
    std::string name_;
    pid_t pid_ = 0;
    bool reaped_ = false;
};

TEST(ProcessTest, EndsEveryProcessOfThatImageNameAndNoOther) {
    TempDir dir;
    NamedSleeper target(dir, "qor-target-");
    NamedSleeper bystander(dir, "qor-bystander-");

    // A second running copy of the target, started from another folder.
    TempDir other;
    const std::string copy = other / target.name();
    std::filesystem::copy_file("/bin/sleep", copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    pid_t copy_pid = 0;
    char* argv[] = {const_cast<char*>(copy.c_str()), const_cast<char*>("60"), nullptr};
    ASSERT_EQ(posix_spawn(&copy_pid, copy.c_str(), nullptr, nullptr, argv, environ), 0);

    const auto found = posix::find_processes_by_image_name(target.name());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 2u);

    const auto start = Clock::now();
    close_process(target.name());
    EXPECT_GE(Clock::now() - start, 1500ms);  // the pause after ending them

    EXPECT_EQ(target.end_signal(2s), SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(copy_pid, &status, 0), copy_pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(bystander.end_signal(100ms), 0);  // still running
}

TEST(ProcessTest, NameWithoutProcessesReturnsAfterThePause) {
    const auto start = Clock::now();
    close_process(unique_name("qor-nobody-"));
    EXPECT_GE(Clock::now() - start, 1500ms);
    EXPECT_LT(Clock::now() - start, 10s);
}

TEST(ProcessTest, LookupNeverListsTheCallingProcess) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    const std::string own_name = std::filesystem::path(std::string(self, n)).filename();

    // A child of the same program, found by the same name: proves the lookup sees the name.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const auto found = posix::find_processes_by_image_name(own_name);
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
