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

TEST_F(WindowsFiles, OneFileCopyMovesTheContentChunkByChunk) {
    const std::string src = root / "источник.exe";
    std::string content(70000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(wine_test::write_bytes(src, content));
    ASSERT_TRUE(wine_test::write_bytes(root / "копия.exe", std::string(90000, 'x')));
    {
        const auto copy = native->open_chunked_copy(src, root / "копия.exe");
        EXPECT_EQ(copy->next_chunk(30000), 30000u);
        EXPECT_EQ(copy->next_chunk(30000), 30000u);
        EXPECT_EQ(copy->next_chunk(30000), 10000u);
        EXPECT_EQ(copy->next_chunk(30000), 0u);
        copy->close();
        EXPECT_NO_THROW(copy->copy_metadata());
    }
    EXPECT_EQ(wine_test::read_bytes(root / "копия.exe"), content) << "the longer file is cut";
    EXPECT_ANY_THROW(native->open_chunked_copy(root / "missing.exe", root / "out.exe"));
    EXPECT_ANY_THROW(native->open_chunked_copy(src, root / "no-folder\\out.exe"));
}

TEST_F(WindowsFiles, TreeWriterMakesFoldersAndReplacesFiles) {
    ASSERT_TRUE(wine_test::write_bytes(root / "main.exe", "new program"));
    ASSERT_TRUE(wine_test::write_bytes(root / "lib.dll", "library"));
    const std::string target = root / "Цель\\sub";
    const auto writer = native->make_tree_writer();
    writer->copy(root / "main.exe", target + "\\main.exe");
    writer->copy(root / "lib.dll", target + "\\lib.dll");
    EXPECT_EQ(wine_test::read_bytes(target + "\\main.exe"), "new program");
    EXPECT_EQ(wine_test::read_bytes(target + "\\lib.dll"), "library");
    // A file that is there is replaced, by the same writer and by a new one.
    ASSERT_TRUE(wine_test::write_bytes(root / "main.exe", "newer"));
    writer->copy(root / "main.exe", target + "\\main.exe");
    EXPECT_EQ(wine_test::read_bytes(target + "\\main.exe"), "newer");
    ASSERT_TRUE(wine_test::write_bytes(root / "lib.dll", "lib 2"));
    native->make_tree_writer()->copy(root / "lib.dll", target + "\\lib.dll");
    EXPECT_EQ(wine_test::read_bytes(target + "\\lib.dll"), "lib 2");
    EXPECT_ANY_THROW(writer->copy(root / "missing.exe", target + "\\other.exe"));
}

TEST_F(WindowsFiles, TreeWriterCarriesTheLastWriteTimeAndTheReadOnlyAttribute) {
    const std::string src = root / "старый.dll";
    ASSERT_TRUE(wine_test::write_bytes(src, "old"));
    HANDLE file = CreateFileW(wide(src).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const FILETIME long_ago{0x8C7E0000u, 0x01C0A3D4u};  // early 2001
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &long_ago));
    CloseHandle(file);
    ASSERT_TRUE(SetFileAttributesW(wide(src).c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string dst = root / "копия\\старый.dll";
    native->make_tree_writer()->copy(src, dst);
    WIN32_FILE_ATTRIBUTE_DATA copied{};
    ASSERT_TRUE(GetFileAttributesExW(wide(dst).c_str(), GetFileExInfoStandard, &copied));
    EXPECT_EQ(CompareFileTime(&copied.ftLastWriteTime, &long_ago), 0);
    EXPECT_NE(copied.dwFileAttributes & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(wine_test::read_bytes(dst), "old");
    SetFileAttributesW(wide(src).c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW(wide(dst).c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
