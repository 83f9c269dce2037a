// The installer's termination handling in a real process (support/termination_helper.cpp)
// with real signals: the first signal ends it at once wherever its main thread waits, what it
// half wrote and unpacked goes with it, and a signal ignored when it started stays ignored.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/sandbox.h"

namespace varnel {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Ending takes milliseconds; the margin is for a loaded machine. A process that hangs (the
// fault this guards against) never ends.
constexpr auto kEndLimit = std::chrono::seconds(5);

struct Helper {
    pid_t pid = -1;
    int to_child = -1;    // its standard input
    int from_child = -1;  // its standard output
};

// Starts the helper with `ignored` set to SIG_IGN (as nohup does) and every other signal at
// its default; returns once it has said "ready".
Helper start_helper(const std::vector<std::string>& args, int ignored) {
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    Helper h;
    h.pid = ::fork();
    if (h.pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::signal(sig, sig == ignored ? SIG_IGN : SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        std::vector<char*> argv{const_cast<char*>(TERMINATION_HELPER)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(TERMINATION_HELPER, argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    h.to_child = in[1];
    h.from_child = out[0];
    std::string said;
    char c = 0;
    while (said.find("ready") == std::string::npos && ::read(h.from_child, &c, 1) == 1) said += c;
    EXPECT_NE(said.find("ready"), std::string::npos) << "the helper did not start";
    return h;
}

// The helper's wait status once it ended within the limit; nullopt (and the helper killed)
// when it did not.
std::optional<int> wait_for_end(const Helper& h) {
    const auto deadline = Clock::now() + kEndLimit;
    int status = 0;
    while (Clock::now() < deadline) {
        if (::waitpid(h.pid, &status, WNOHANG) == h.pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(h.pid, SIGKILL);
    ::waitpid(h.pid, &status, 0);
    return std::nullopt;
}

// Whether the process ignores `sig` now (the SigIgn mask of /proc/PID/status).
bool ignores(pid_t pid, int sig) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigIgn:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1u;
    }
    ADD_FAILURE() << "no SigIgn line for " << pid;
    return false;
}

void close_pipes(const Helper& h) {
    ::close(h.to_child);
    ::close(h.from_child);
}

struct SignalCase {
    const char* what;
    std::vector<int> sent;  // in this order
    int ignored_on_entry;   // 0: none
    bool folder_named;      // false: as at the damaged box, before any folder exists
    int ends_by;            // the signal the process ends by
};

TEST(Termination, TheFirstSignalEndsTheProcessAndRemovesWhatItLeft) {
    const std::vector<SignalCase> cases{
        {"SIGTERM at a box, no folder named yet", {SIGTERM}, 0, false, SIGTERM},
        {"SIGINT at a box, no folder named yet", {SIGINT}, 0, false, SIGINT},
        {"SIGHUP at a box, no folder named yet", {SIGHUP}, 0, false, SIGHUP},
        {"SIGTERM with the unpack folder named", {SIGTERM}, 0, true, SIGTERM},
        {"SIGHUP with the unpack folder named", {SIGHUP}, 0, true, SIGHUP},
        {"SIGHUP ignored on entry (nohup), then SIGTERM", {SIGHUP, SIGTERM}, SIGHUP, true, SIGTERM},
        {"SIGINT ignored on entry, then SIGHUP", {SIGINT, SIGHUP}, SIGINT, false, SIGHUP},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.what);
        testing::Sandbox box;
        const std::string file = box.path(".libfake.so.AbC123");
        const std::string folder = box.path("varnel-XyZ789");
        fs::create_directories(fs::path(folder) / "main");
        std::ofstream(fs::path(folder) / "main" / "main") << "payload";
        std::vector<std::string> args{"box", file};
        if (c.folder_named) args.push_back(folder);
        const Helper h = start_helper(args, c.ignored_on_entry);
        ASSERT_TRUE(fs::exists(file));
        // Signals sent back to back are handled last first: whether the one ignored on entry
        // is still ignored is read from the process itself.
        for (int sig : {SIGTERM, SIGHUP, SIGINT})
            EXPECT_EQ(ignores(h.pid, sig), sig == c.ignored_on_entry) << "signal " << sig;
        for (int sig : c.sent) ASSERT_EQ(::kill(h.pid, sig), 0);
        const std::optional<int> status = wait_for_end(h);
        close_pipes(h);
        if (!status) {
            ADD_FAILURE() << "still running " << std::chrono::seconds(kEndLimit).count()
                          << " s after the signal";
            continue;
        }
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.ends_by)
            << "wait status " << *status << ", expected the end by signal " << c.ends_by;
        EXPECT_FALSE(fs::exists(file)) << "the unfinished file stayed";
        EXPECT_EQ(fs::exists(folder), !c.folder_named)
            << "the named folder must go, and only a named one";
    }
}

TEST(Termination, ExitAsOnALostXConnectionRemovesWhatItLeft) {
    testing::Sandbox box;
    const std::string file = box.path(".main.Qw3rty");
    const std::string folder = box.path("varnel-AAAAAA");
    fs::create_directories(folder);
    const Helper h = start_helper({"exit", file, folder}, 0);
    ASSERT_EQ(::write(h.to_child, "\n", 1), 1);
    const std::optional<int> status = wait_for_end(h);
    close_pipes(h);
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace varnel
