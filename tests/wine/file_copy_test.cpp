// The payload copies on the real Win32 facilities: the one-file copy carries the source's write
// time and attributes as the tree writer does, the tree writer makes its root folder with the
// parents that are missing, and the system's error texts reach the user without a line break
// of their own at the end.
#include <gtest/gtest.h>
#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "wine_support.h"

namespace {

using wine_test::names_in;
using wine_test::wide;

class WindowsCopies : public ::testing::Test {
  protected:
    std::unique_ptr<varnel::Platform> native = varnel::make_native_platform();
    wine_test::TempFolder root;
};

// Early 2001, with a last digit in the 100 ns: the time is kept to the tick.
constexpr FILETIME kLongAgo{0x8C7E1237u, 0x01C0A3D4u};

bool set_write_time(const std::string& path, const FILETIME& time) {
    HANDLE file = CreateFileW(wide(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool set = SetFileTime(file, nullptr, nullptr, &time) != 0;
    CloseHandle(file);
    return set;
}

TEST_F(WindowsCopies, OneFileCopyCarriesTheLastWriteTimeAndTheAttributes) {
    const std::string src = root / "старый.exe";
    ASSERT_TRUE(wine_test::write_bytes(src, "old program"));
    ASSERT_TRUE(set_write_time(src, kLongAgo));
    constexpr DWORD kAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    ASSERT_TRUE(SetFileAttributesW(wide(src).c_str(), kAttributes));
    // Into a new name and over a file that is there.
    ASSERT_TRUE(wine_test::write_bytes(root / "было.exe", "there before"));
    for (const std::string name : {"копия.exe", "было.exe"}) {
        SCOPED_TRACE(name);
        const std::string dst = root / name;
        {
            const auto copy = native->open_chunked_copy(src, dst);
            while (copy->next_chunk(4) > 0) {
            }
            copy->close();
        }
        WIN32_FILE_ATTRIBUTE_DATA copied{};
        ASSERT_TRUE(GetFileAttributesExW(wide(dst).c_str(), GetFileExInfoStandard, &copied));
        EXPECT_EQ(CompareFileTime(&copied.ftLastWriteTime, &kLongAgo), 0);
        EXPECT_EQ(copied.dwFileAttributes & kAttributes, kAttributes);
        EXPECT_EQ(wine_test::read_bytes(dst), "old program");
        SetFileAttributesW(wide(dst).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    SetFileAttributesW(wide(src).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A per-user installation folder below a profile where AppData\Local\Programs is not there yet.
TEST_F(WindowsCopies, TreeWriterMakesItsRootWithTheMissingParents) {
    ASSERT_TRUE(wine_test::write_bytes(root / "main.exe", "program"));
    const std::string target = root / "AppData\\Local\\Programs\\Qor Lumet";

    EXPECT_TRUE(native->make_tree_writer(target)->copy(root / "main.exe", "main.exe"));

    EXPECT_EQ(wine_test::read_bytes(target + "\\main.exe"), "program");
    EXPECT_EQ(names_in(target), (std::vector<std::string>{"main.exe"}));
}

// What each failure reports, as the user is shown it.
std::vector<std::pair<std::string, std::string>> error_texts(varnel::Platform& native,
                                                             const wine_test::TempFolder& root) {
    std::vector<std::pair<std::string, std::string>> texts;
    const auto thrown = [](const auto& act) {
        try {
            act();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    texts.emplace_back("one-file copy of a missing file", thrown([&] {
                           native.open_chunked_copy(root / "missing.exe", root / "out.exe");
                       }));
    texts.emplace_back(
        "tree writer below a file", thrown([&] {
            native.make_tree_writer(root / "file\\Qor Lumet")->copy(root / "main.exe", "main.exe");
        }));
    std::string error;
    native.create_directories(root / "file\\Qor Lumet", error);
    texts.emplace_back("folder below a file", error);
    error.clear();
    native.file_size(root / "missing.exe", error);
    texts.emplace_back("size of a missing file", error);
    error.clear();
    native.remove_empty_directory(root.path(), error);
    texts.emplace_back("removal of a folder that is not empty", error);
    // The installer's own box for a folder it cannot create.
    std::string message;
    varnel::set_error_reporter(
        [&](const std::string&, const std::string& text) { message = text; });
    varnel::ensure_directory(root / "file\\Qor Lumet");
    varnel::set_error_reporter({});
    texts.emplace_back("installation folder below a file", message);
    return texts;
}

TEST_F(WindowsCopies, ErrorTextsEndWithoutALineBreak) {
    ASSERT_TRUE(wine_test::write_bytes(root / "main.exe", "program"));
    ASSERT_TRUE(wine_test::write_bytes(root / "file", "a file in the way"));
    for (const auto& [what, text] : error_texts(*native, root)) {
        SCOPED_TRACE(what);
        ASSERT_FALSE(text.empty()) << "no failure reported";
        EXPECT_EQ(text.find_last_not_of("\r\n"), text.size() - 1) << text;
    }
}

}  // namespace
