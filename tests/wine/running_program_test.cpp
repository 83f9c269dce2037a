// Which file is the running program: the image the process runs, whatever stands at its name
// now. A copy of the helper moves its own file aside and puts a copy of it in its place.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "wine_support.h"

namespace {

using wine_test::wide;

TEST(RunningProgram, AFilePutAtTheProgramsNameAfterStartIsNotTheRunningProgram) {
    wine_test::TempFolder dir;
    const std::string program = dir / "main.exe";
    ASSERT_TRUE(
        CopyFileW(wide(wine_test::helper_exe_path()).c_str(), wide(program).c_str(), FALSE));
    const std::string answers = dir / "answers.txt";

    wine_test::Child helper(program, {"own-file-replaced", answers});
    ASSERT_TRUE(helper.started());
    ASSERT_EQ(helper.wait(60000), 0u);

    // The image moved aside is still the running program; the same bytes at its old name are
    // not.
    EXPECT_EQ(wine_test::read_bytes(answers), "main.exe=0 main.exe.old=1");
}

}  // namespace
