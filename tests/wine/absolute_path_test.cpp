// Paths made absolute by the Windows platform where they hang on the current drive: a path
// from the drive's root (\dir) is not yet absolute, and a path that ends at the drive's root
// keeps that root's separator (C:\, never C:, which means the drive's current folder).
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "installer/sysops/platform.h"
#include "wine_support.h"

namespace {

using wine_test::wide;

// Makes `folder` the current folder for the lifetime of the object.
class ScopedCurrentFolder {
  public:
    explicit ScopedCurrentFolder(const std::string& folder) {
        GetCurrentDirectoryW(MAX_PATH + 1, before_);
        changed_ = SetCurrentDirectoryW(wide(folder).c_str()) != 0;
    }
    ~ScopedCurrentFolder() { SetCurrentDirectoryW(before_); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;
    bool changed() const { return changed_; }

  private:
    wchar_t before_[MAX_PATH + 1] = {};
    bool changed_ = false;
};

TEST(WindowsAbsolutePath, PathsOnTheCurrentDriveTakeItsLetterAndKeepItsRoot) {
    wine_test::TempFolder root;
    const std::string here = root / "Qor Lumet";
    ASSERT_TRUE(CreateDirectoryW(wide(here).c_str(), nullptr));
    const ScopedCurrentFolder current(here);
    ASSERT_TRUE(current.changed());
    ASSERT_EQ(here[1], ':') << "the temporary folder is on no drive";
    const std::string drive = here.substr(0, 2);
    std::string far_up;
    for (int i = 0; i < 32; ++i) far_up += "..\\";
    struct Case {
        std::string text, absolute;
    } cases[] = {
        {"\\Qor Lumet", drive + "\\Qor Lumet"},
        {"\\Qor Lumet\\bin\\", drive + "\\Qor Lumet\\bin"},
        {"\\", drive + "\\"},
        {"\\Qor Lumet\\..", drive + "\\"},
        {far_up, drive + "\\"},
        {far_up + "Qor Lumet", drive + "\\Qor Lumet"},
        {drive + "\\", drive + "\\"},
    };
    const auto native = varnel::make_native_platform();
    for (const Case& c : cases) EXPECT_EQ(native->absolute_path(c.text), c.absolute) << c.text;
}

}  // namespace
