// Ending processes by image name with taskkill, on processes this test starts under names
// that no other program carries.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "installer/sysops/sysops.h"
#include "wine_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using wine_test::wide;

// A copy of the helper under a unique image name in `dir`.
std::string helper_copy(const wine_test::TempFolder& dir, const std::string& stem) {
    const std::string path = dir / (stem + "_" + wine_test::unique_suffix() + ".exe");
    EXPECT_TRUE(CopyFileW(wide(wine_test::helper_exe_path()).c_str(), wide(path).c_str(), FALSE));
    return path;
}

std::string file_name(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

TEST(CloseProcess, EndsEveryProcessOfThatImageNameAndNoOther) {
    wine_test::TempFolder dir;
    const std::string target = helper_copy(dir, "qor_target");
    const std::string bystander = helper_copy(dir, "qor_bystander");
    wine_test::Child first(target, {"sleep", "60000"});
    wine_test::Child second(target, {"sleep", "60000"});
    wine_test::Child other(bystander, {"sleep", "60000"});
    ASSERT_TRUE(first.started() && second.started() && other.started());
    ASSERT_FALSE(first.wait(200).has_value());

    const auto start = Clock::now();
    varnel::close_process(file_name(target));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1500));

    // Both were asked to sleep a minute: ending now means they were ended.
    EXPECT_TRUE(first.wait(5000).has_value());
    EXPECT_TRUE(second.wait(5000).has_value());
    EXPECT_FALSE(other.wait(0).has_value()) << "a process of another name was ended";
}

TEST(CloseProcess, ImageNameIsComparedWithoutLetterCase) {
    wine_test::TempFolder dir;
    const std::string target = helper_copy(dir, "qor_case");
    wine_test::Child child(target, {"sleep", "60000"});
    ASSERT_TRUE(child.started());
    ASSERT_FALSE(child.wait(200).has_value());
    std::string upper = file_name(target);
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    varnel::close_process(upper);
    EXPECT_TRUE(child.wait(5000).has_value());
}

// The name is an image name, never a pattern: '*' and '?' match only themselves. (Windows'
// taskkill reads them as wildcards after /IM; Wine's takes no patterns, so there this case
// shows only that such a name ends nothing.)
TEST(CloseProcess, WildcardCharactersMatchNoOtherName) {
    wine_test::TempFolder dir;
    const std::string image = helper_copy(dir, "qor_wild");
    wine_test::Child child(image, {"sleep", "60000"});
    ASSERT_TRUE(child.started());
    ASSERT_FALSE(child.wait(200).has_value());
    const std::string name = file_name(image);
    std::string one_letter = name;
    one_letter[1] = '?';
    for (const std::string& pattern :
         {"qor_wild_" + wine_test::unique_suffix() + "*", one_letter}) {
        const auto start = Clock::now();
        varnel::close_process(pattern);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1500)) << pattern;
    }
    EXPECT_FALSE(child.wait(500).has_value()) << "a pattern ended " << name;
}

TEST(CloseProcess, NameWithoutProcessReturnsAfterThePause) {
    const auto start = Clock::now();
    varnel::close_process("qor_nobody_" + wine_test::unique_suffix() + ".exe");
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(1500));
    EXPECT_LT(elapsed, std::chrono::seconds(30));
}

// A process asked to end the processes of its own image name ends the others and lives on.
TEST(CloseProcess, NeverEndsTheCallingProcess) {
    wine_test::TempFolder dir;
    const std::string image = helper_copy(dir, "qor_self");
    wine_test::Child sibling(image, {"sleep", "60000"});
    ASSERT_TRUE(sibling.started());
    ASSERT_FALSE(sibling.wait(200).has_value());

    wine_test::Child closer(image, {"close-own-name"});
    ASSERT_TRUE(closer.started());
    const std::optional<DWORD> closer_code = closer.wait(30000);
    ASSERT_TRUE(closer_code.has_value());
    // The helper's own exit code after close_process returned; an ended process has another.
    EXPECT_EQ(*closer_code, 42u) << "the calling process was ended";
    EXPECT_TRUE(sibling.wait(5000).has_value()) << "the other process of that name still runs";
}

}  // namespace
