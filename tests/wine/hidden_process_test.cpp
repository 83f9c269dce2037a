// Starting system tools directly: arguments, exit code, time-out, a missing program.
#include "installer/sysops/win/hidden_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "installer/sysops/platform.h"
#include "wine_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using wine_test::wide;

std::vector<std::string> split_at_nul(const std::string& bytes) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : bytes) {
        if (c == '\0') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return parts;
}

TEST(HiddenProcess, ArgumentsArriveUnchangedAndTheExitCodeIsReported) {
    wine_test::TempFolder dir;
    const std::string out = dir / "args.bin";
    const std::vector<std::string> args = {"record",
                                           out,
                                           "C:\\Program Files\\Qor Lumet\\",
                                           "/grant",
                                           "Users:(OI)(CI)F",
                                           "a \"b\" c",
                                           "",
                                           "Кор Люмет"};
    const varnel::win::HiddenRun run =
        varnel::win::run_hidden(wide(wine_test::helper_exe_path()), args);
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0u);
    const std::optional<std::string> recorded = wine_test::read_bytes(out);
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(split_at_nul(*recorded), args);

    const varnel::win::HiddenRun failing =
        varnel::win::run_hidden(wide(wine_test::helper_exe_path()), {"exit", "7"});
    ASSERT_TRUE(failing.finished);
    EXPECT_EQ(failing.exit_code, 7u);
}

TEST(HiddenProcess, ToolStillRunningAtTheTimeOutIsEnded) {
    wine_test::TempFolder dir;
    // The tool holds this file open, shared with no one, for as long as it runs.
    const std::string held_file = dir / "held.bin";
    const std::wstring held = wide(held_file);

    // Watch the tool while it runs: it must really have been running up to the time-out
    // (not ended early, nor never started), and be gone once run_hidden returns.
    std::atomic<bool> returned{false};
    std::atomic<bool> seen_running{false};
    std::thread watcher([&] {
        while (!returned) {
            if (GetFileAttributesW(held.c_str()) != INVALID_FILE_ATTRIBUTES) seen_running = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const auto start = Clock::now();
    const varnel::win::HiddenRun run =
        varnel::win::run_hidden(wide(wine_test::helper_exe_path()), {"hold", held_file, "60000"},
                                std::chrono::milliseconds(1500));
    const auto elapsed = Clock::now() - start;
    returned = true;
    watcher.join();

    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.finished);
    EXPECT_TRUE(seen_running) << "the tool never ran";
    EXPECT_GE(elapsed, std::chrono::milliseconds(1500)) << "returned before the time-out";
    EXPECT_LT(elapsed, std::chrono::seconds(20));
    // A file held open without sharing cannot be deleted: only a tool that is gone let it go.
    EXPECT_TRUE(DeleteFileW(held.c_str())) << "the tool was left running";
}

// The installer's inheritable handles (files, pipes) must not leak into the tools it starts:
// only the standard handles the tool needs are handed over.
TEST(HiddenProcess, InheritableHandlesOfTheCallerDoNotReachTheTool) {
    wine_test::TempFolder dir;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE event = CreateEventW(&inheritable, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    const std::string value = std::to_string(reinterpret_cast<std::uintptr_t>(event));

    // The check itself sees an inherited handle: a plain start with inheritance on passes it.
    const std::string plain_out = dir / "plain.txt";
    std::wstring command = L"\"" + wide(wine_test::helper_exe_path()) + L"\" handle-open " +
                           wide(value) + L" \"" + wide(plain_out) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                               nullptr, nullptr, &startup, &info));
    WaitForSingleObject(info.hProcess, 30000);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    EXPECT_EQ(wine_test::read_bytes(plain_out), std::optional<std::string>("1"));

    const std::string tool_out = dir / "tool.txt";
    const varnel::win::HiddenRun run = varnel::win::run_hidden(wide(wine_test::helper_exe_path()),
                                                               {"handle-open", value, tool_out});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(wine_test::read_bytes(tool_out), std::optional<std::string>("0"))
        << "an inheritable handle of the caller reached the tool";
    CloseHandle(event);
}

TEST(HiddenProcess, MissingProgramIsNotStarted) {
    wine_test::TempFolder dir;
    EXPECT_FALSE(varnel::win::run_hidden(wide(dir / "missing.exe"), {}).started);
}

TEST(HiddenProcess, SystemToolsAreTakenFromTheSystemFolder) {
    wchar_t system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    for (const wchar_t* tool : {L"taskkill.exe", L"icacls.exe"}) {
        const std::wstring path = varnel::win::system_tool_path(tool);
        EXPECT_EQ(path, std::wstring(system, n) + L"\\" + tool);
        EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

// Wine's icacls changes no rights but ends with 0, so this shows the tool is found, started
// with its arguments and waited for.
TEST(HiddenProcess, UsersGrantRunsIcacls) {
    wine_test::TempFolder dir;
    EXPECT_TRUE(varnel::platform().grant_users_full_control(dir.path(), std::chrono::seconds(120)));
}

}  // namespace
