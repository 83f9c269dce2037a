// The file operations under the payload copies on the real Win32 facilities: sizes, in folders
// with Cyrillic names.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "installer/sysops/platform.h"
#include "wine_support.h"

namespace {

using wine_test::wide;

class WindowsFiles : public ::testing::Test {
  protected:
    std::unique_ptr<varnel::Platform> native = varnel::make_native_platform();
    wine_test::TempFolder root;
};

TEST_F(WindowsFiles, FileSizeIsTheFilesLengthAndNoneForWhatIsNoFile) {
    const std::string folder = root / "Программа";
    ASSERT_TRUE(CreateDirectoryW(wide(folder).c_str(), nullptr));
    ASSERT_TRUE(wine_test::write_bytes(folder + "\\main.exe", std::string(70000, 'm')));
    ASSERT_TRUE(wine_test::write_bytes(folder + "\\пусто.txt", ""));
    struct Case {
        std::string path;
        std::optional<std::uintmax_t> size;
    } cases[] = {{folder + "\\main.exe", 70000},
                 {folder + "\\пусто.txt", 0},
                 {folder, std::nullopt},
                 {folder + "\\missing.exe", std::nullopt},
                 {"", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(native->file_size(c.path, error), c.size);
        EXPECT_EQ(error.empty(), c.size.has_value()) << "the system's text comes with a failure";
    }
}

TEST_F(WindowsFiles, AbsolutePathStartsAtTheCurrentFolder) {
    const std::string here = root / "начало";
    ASSERT_TRUE(CreateDirectoryW(wide(here).c_str(), nullptr));
    wchar_t before[MAX_PATH + 1];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH + 1, before), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(wide(here).c_str()));
    struct Case {
        std::string text, absolute;
    } cases[] = {
        {"rel\\dir", here + "\\rel\\dir"},
        {"..\\up", root / "up"},
        {".\\dot\\", here + "\\dot"},
        {"a/b/./c/..", here + "\\a\\b"},
        {"C:\\x\\..\\Qor Lumet\\", "C:\\x\\..\\Qor Lumet\\"},
        {"\\\\server\\share\\.\\x", "\\\\server\\share\\.\\x"},
    };
    for (const Case& c : cases) EXPECT_EQ(native->absolute_path(c.text), c.absolute) << c.text;
    SetCurrentDirectoryW(before);
}

TEST_F(WindowsFiles, ListingGivesEachEntrysKind) {
    const std::string folder = root / "Программа";
    ASSERT_TRUE(CreateDirectoryW(wide(folder).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(wide(folder + "\\данные").c_str(), nullptr));
    ASSERT_TRUE(wine_test::write_bytes(folder + "\\main.exe", "MZ"));
    std::vector<varnel::DirectoryEntry> entries = native->list_directory(folder);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    EXPECT_EQ(entries,
              (std::vector<varnel::DirectoryEntry>{{"main.exe", varnel::EntryKind::File},
                                                   {"данные", varnel::EntryKind::Folder}}));
    EXPECT_THROW(native->list_directory(root / "missing"), std::system_error);
}

}  // namespace
