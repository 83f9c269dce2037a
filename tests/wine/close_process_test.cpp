// Ending the processes of one program file, on copies of the helper that this test places in
// its own private folders: a program of the same name elsewhere is never ended.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "installer/sysops/sysops.h"
#include "installer/sysops/win/path_compare.h"
#include "wine_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using wine_test::wide;

// A copy of the helper at `dir`\`relative`, its folder made.
std::string helper_copy(const wine_test::TempFolder& dir, const std::string& folder,
                        const std::string& name) {
    CreateDirectoryW(wide(dir / folder).c_str(), nullptr);
    const std::string path = dir / (folder + "\\" + name);
    EXPECT_TRUE(CopyFileW(wide(wine_test::helper_exe_path()).c_str(), wide(path).c_str(), FALSE));
    return path;
}

// The program and an unrelated program that is also called main.exe, in another folder.
TEST(CloseProcess, EndsEveryProcessOfThatProgramFileAndNoOther) {
    wine_test::TempFolder dir;
    const std::string program = helper_copy(dir, "Qor Lumet", "main.exe");
    const std::string other = helper_copy(dir, "other", "main.exe");
    wine_test::Child first(program, {"sleep", "60000"});
    wine_test::Child second(program, {"sleep", "60000"});
    wine_test::Child unrelated(other, {"sleep", "60000"});
    ASSERT_TRUE(first.started() && second.started() && unrelated.started());
    ASSERT_FALSE(first.wait(200).has_value());

    const auto start = Clock::now();
    varnel::close_process(program);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1500));

    // Both were asked to sleep a minute: ending now means they were ended.
    EXPECT_TRUE(first.wait(5000).has_value());
    EXPECT_TRUE(second.wait(5000).has_value());
    EXPECT_FALSE(unrelated.wait(0).has_value()) << "a program of the same name was ended";
}

std::string upper(std::string text) {
    std::wstring w = wide(text);
    CharUpperBuffW(w.data(), static_cast<DWORD>(w.size()));
    return wine_test::utf8(w);
}

std::string forward_slashes(std::string text) {
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

// The program file named as Windows would still read it: the process's own image path is
// compared with it as Windows compares paths.
TEST(CloseProcess, TheProgramPathIsComparedAsWindowsComparesPaths) {
    wine_test::TempFolder dir;
    const std::string program = helper_copy(dir, "Кор Люмет", "main.exe");
    const std::string spellings[] = {upper(program), "\\\\?\\" + program, forward_slashes(program),
                                     dir / "Кор Люмет\\.\\main.exe"};
    for (const std::string& spelling : spellings) {
        wine_test::Child child(program, {"sleep", "60000"});
        ASSERT_TRUE(child.started());
        ASSERT_FALSE(child.wait(200).has_value());
        varnel::close_process(spelling);
        EXPECT_TRUE(child.wait(5000).has_value()) << spelling;
    }
}

TEST(CloseProcess, WindowsPathComparison) {
    using varnel::win::same_windows_path;
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    } cases[] = {
        {L"C:\\Кор Люмет\\main.exe", L"c:\\кор люмет\\MAIN.EXE", true},
        {L"C:\\Program Files\\Qor Lumet", L"C:\\Program Files\\Qor Lumet\\.", true},
        {L"C:\\Program Files\\Qor Lumet", L"C:\\Program Files\\QOR LUMET\\", true},
        {L"C:\\Program Files\\Qor Lumet", L"\\\\?\\C:\\Program Files\\Qor Lumet", true},
        {L"C:\\Program Files\\Qor Lumet", L"C:/Program Files/Qor Lumet", true},
        {L"C:\\Program Files\\Qor Lumet", L"C:\\Program Files\\Qor Lumet 2", false},
        {L"C:\\Кор Люмет", L"C:\\Кор Лумет", false},
        {L"C:\\a\\main.exe", L"D:\\a\\main.exe", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(same_windows_path(c.a, c.b), c.same)
            << wine_test::utf8(c.a) << " / " << wine_test::utf8(c.b);
}

// A hard link of the program in another folder (a snapshot of the installation) is the same
// file: ending the snapshot's processes never ends the installation's. (Wine names the image
// of a hard-linked program by one of its names whichever was started, so that the snapshot's
// own process cannot be told from the installation's there; Windows names the one started.)
TEST(CloseProcess, TheSameFileInAnotherFolderNeverEndsTheInstallations) {
    wine_test::TempFolder dir;
    const std::string program = helper_copy(dir, "Qor Lumet", "main.exe");
    CreateDirectoryW(wide(dir / "snapshot").c_str(), nullptr);
    const std::string snapshot = dir / "snapshot\\main.exe";
    ASSERT_TRUE(CreateHardLinkW(wide(snapshot).c_str(), wide(program).c_str(), nullptr));
    wine_test::Child installed(program, {"sleep", "60000"});
    ASSERT_TRUE(installed.started());
    ASSERT_FALSE(installed.wait(200).has_value());

    varnel::close_process(snapshot);
    EXPECT_FALSE(installed.wait(0).has_value()) << "the installation's program was ended";
}

TEST(CloseProcess, MissingProgramReturnsAfterThePause) {
    wine_test::TempFolder dir;
    const auto start = Clock::now();
    varnel::close_process(dir / "no such program.exe");
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(1500));
    EXPECT_LT(elapsed, std::chrono::seconds(30));
}

// A process asked to end the processes of its own program file, named in other letter case,
// ends the others and lives on.
TEST(CloseProcess, NeverEndsTheCallingProcess) {
    wine_test::TempFolder dir;
    const std::string image = helper_copy(dir, "Кор Люмет", "main.exe");
    wine_test::Child sibling(image, {"sleep", "60000"});
    ASSERT_TRUE(sibling.started());
    ASSERT_FALSE(sibling.wait(200).has_value());

    wine_test::Child closer(upper(image), {"close-program", upper(image)});
    ASSERT_TRUE(closer.started());
    const std::optional<DWORD> closer_code = closer.wait(30000);
    ASSERT_TRUE(closer_code.has_value());
    // The helper's own exit code after close_process returned; an ended process has another.
    EXPECT_EQ(*closer_code, 42u) << "the calling process was ended";
    EXPECT_TRUE(sibling.wait(5000).has_value()) << "the other process of that program still runs";
}

}  // namespace
