// The file operations under the payload copies on the real Win32 facilities: sizes, in folders
// with Cyrillic names.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "installer/sysops/platform.h"
#include "wine_support.h"

namespace {

using wine_test::names_in;
using wine_test::wide;

// Each test gets its own native platform object and a fresh temporary folder.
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
    // A folder, a missing name and the empty path all have no size; an empty file has size 0.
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
        // Exactly one of the two is filled in: the error text is empty only when a size came back.
        EXPECT_EQ(error.empty(), c.size.has_value()) << "the system's text comes with a failure";
    }
}

TEST_F(WindowsFiles, AbsolutePathStartsAtTheCurrentFolder) {
    const std::string here = root / "начало";
    ASSERT_TRUE(CreateDirectoryW(wide(here).c_str(), nullptr));
    // The current folder is saved and restored at the end, because absolute_path resolves relative
    // text against it and the change would otherwise leak into later tests.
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
    // The entries are sorted because the listing's order is not relied on. Byte order of the UTF-8
    // names puts "main.exe" before the Cyrillic name.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    EXPECT_EQ(entries,
              (std::vector<varnel::DirectoryEntry>{{"main.exe", varnel::EntryKind::File},
                                                   {"данные", varnel::EntryKind::Folder}}));
    // A missing folder makes the listing throw instead of returning an empty list.
    EXPECT_THROW(native->list_directory(root / "missing"), std::runtime_error);
}

TEST_F(WindowsFiles, OneFileCopyMovesTheContentChunkByChunk) {
    const std::string src = root / "источник.exe";
    std::string content(70000, '\0');
    // Multiplying the index by 7, truncated to char, gives a varied pattern that includes NUL
    // bytes, so a dropped, doubled or reordered chunk changes the result.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(wine_test::write_bytes(src, content));
    // The destination starts out longer than the source (90000 bytes), so writing in place would
    // leave an old tail behind.
    ASSERT_TRUE(wine_test::write_bytes(root / "копия.exe", std::string(90000, 'x')));
    {
        const auto copy = native->open_chunked_copy(src, root / "копия.exe");
        // 70000 bytes in chunks of 30000 give 30000, 30000 and 10000; the fourth call returns 0 to
        // mark the end.
        EXPECT_EQ(copy->next_chunk(30000), 30000u);
        EXPECT_EQ(copy->next_chunk(30000), 30000u);
        EXPECT_EQ(copy->next_chunk(30000), 10000u);
        EXPECT_EQ(copy->next_chunk(30000), 0u);
        // Until close, the destination keeps its old content, so the data is written under another
        // name and put in place only at close.
        EXPECT_EQ(wine_test::read_bytes(root / "копия.exe"), std::string(90000, 'x'))
            << "the old file stays whole until the new one is complete";
        copy->close();
    }
    EXPECT_EQ(wine_test::read_bytes(root / "копия.exe"), content) << "the longer file is cut";
    // Only the two names remain, so no temporary file is left behind after close.
    EXPECT_EQ(names_in(root.path()), (std::vector<std::string>{"источник.exe", "копия.exe"}));
    EXPECT_ANY_THROW(native->open_chunked_copy(root / "missing.exe", root / "out.exe"));
    // Unlike the tree writer, open_chunked_copy does not create a missing destination folder; it
    // throws at open.
    EXPECT_ANY_THROW(native->open_chunked_copy(src, root / "no-folder\\out.exe"));
}

TEST_F(WindowsFiles, TreeWriterMakesFoldersAndReplacesFiles) {
    ASSERT_TRUE(wine_test::write_bytes(root / "main.exe", "new program"));
    ASSERT_TRUE(wine_test::write_bytes(root / "lib.dll", "library"));
    const std::string target = root / "Цель";
    const auto writer = native->make_tree_writer(target);
    // Nested new folders, made on the first attempt.
    EXPECT_TRUE(writer->copy(root / "main.exe", "x\\main.exe"));
    EXPECT_TRUE(writer->copy(root / "lib.dll", "y\\z\\lib.dll"));
    EXPECT_EQ(wine_test::read_bytes(target + "\\x\\main.exe"), "new program");
    EXPECT_EQ(wine_test::read_bytes(target + "\\y\\z\\lib.dll"), "library");
    // A file that is there is replaced, by the same writer and by a new one.
    ASSERT_TRUE(wine_test::write_bytes(root / "main.exe", "newer"));
    EXPECT_FALSE(writer->copy(root / "main.exe", "x\\main.exe"));
    EXPECT_EQ(wine_test::read_bytes(target + "\\x\\main.exe"), "newer");
    ASSERT_TRUE(wine_test::write_bytes(root / "lib.dll", "lib 2"));
    // A fresh writer also reports false for a file that is already there, so the result comes from
    // the disk, not from what the writer did earlier.
    EXPECT_FALSE(native->make_tree_writer(target)->copy(root / "lib.dll", "y\\z\\lib.dll"));
    EXPECT_EQ(wine_test::read_bytes(target + "\\y\\z\\lib.dll"), "lib 2");
    // A missing source throws, and the folder it was copied into gains no partial file.
    EXPECT_ANY_THROW(writer->copy(root / "missing.exe", "x\\other.exe"));
    EXPECT_EQ(names_in(target + "\\x"), (std::vector<std::string>{"main.exe"}));
}

// The copy replaces the name: a second name of the old file (a hard link, a backup) keeps the
// old content.
TEST_F(WindowsFiles, ReplacingAFileLeavesItsOtherNameAlone) {
    ASSERT_TRUE(wine_test::write_bytes(root / "new.dll", "new content"));
    ASSERT_TRUE(CreateDirectoryW(wide(root / "inst").c_str(), nullptr));
    ASSERT_TRUE(wine_test::write_bytes(root / "inst\\lib.dll", "old content"));
    // The hard link shares the file's data, so an in-place write would change both names;
    // replacing the name keeps the backup's content.
    ASSERT_TRUE(CreateHardLinkW(wide(root / "backup.dll").c_str(),
                                wide(root / "inst\\lib.dll").c_str(), nullptr));
    native->make_tree_writer(root / "inst")->copy(root / "new.dll", "lib.dll");
    EXPECT_EQ(wine_test::read_bytes(root / "inst\\lib.dll"), "new content");
    EXPECT_EQ(wine_test::read_bytes(root / "backup.dll"), "old content");

    ASSERT_TRUE(wine_test::write_bytes(root / "newer.dll", "newer"));
    {
        // The chunked copy must replace the name the same way, leaving the linked backup
        // untouched.
        const auto copy = native->open_chunked_copy(root / "newer.dll", root / "inst\\lib.dll");
        while (copy->next_chunk(4) > 0) {
        }
        copy->close();
    }
    EXPECT_EQ(wine_test::read_bytes(root / "inst\\lib.dll"), "newer");
    EXPECT_EQ(wine_test::read_bytes(root / "backup.dll"), "old content");
}

// A rename that fails (a folder stands at the name) fails the copy and leaves no new file.
TEST_F(WindowsFiles, AFailedRenameLeavesNoFileBehind) {
    ASSERT_TRUE(wine_test::write_bytes(root / "main.exe", "program"));
    const std::string target = root / "inst";
    ASSERT_TRUE(CreateDirectoryW(wide(target).c_str(), nullptr));
    // A non-empty folder stands at the destination name, so the final rename cannot put the new
    // file in place.
    ASSERT_TRUE(CreateDirectoryW(wide(target + "\\main.exe").c_str(), nullptr));
    ASSERT_TRUE(wine_test::write_bytes(target + "\\main.exe\\keep.txt", "keep"));
    EXPECT_ANY_THROW(native->make_tree_writer(target)->copy(root / "main.exe", "main.exe"));
    EXPECT_ANY_THROW({
        const auto copy = native->open_chunked_copy(root / "main.exe", target + "\\main.exe");
        while (copy->next_chunk(1 << 20) > 0) {
        }
        copy->close();
    });
    // A copy abandoned before its close leaves nothing either.
    { native->open_chunked_copy(root / "main.exe", target + "\\other.exe")->next_chunk(3); }
    // Neither the failed copies nor the copy abandoned without close leave a file in the folder.
    EXPECT_EQ(names_in(target), (std::vector<std::string>{"main.exe"}));
    // The folder standing at the name keeps its content.
    EXPECT_EQ(wine_test::read_bytes(target + "\\main.exe\\keep.txt"), "keep");
}

// The system's error texts reach the caller as UTF-8 in the user's language, whatever the
// ANSI code page. Wine takes the user's language from the Unix locale: CTest runs this test
// once more with a Russian one (wine_error_texts_in_russian), where it must find Russian text.
TEST_F(WindowsFiles, ErrorTextsAreTheSystemsOwnInUtf8) {
    if (PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_RUSSIAN) {
        // When the variable is set but the language is not Russian, the test fails instead of
        // skipping, so a locale that did not take effect gets noticed.
        ASSERT_FALSE(wine_test::env("QOR_EXPECT_RUSSIAN")) << "the Russian locale did not apply";
        GTEST_SKIP() << "runs with a Russian locale";
    }
    std::string text;
    try {
        // The missing source makes open throw. If it does not, text stays empty and the checks
        // below fail.
        native->open_chunked_copy(root / "нет.exe", root / "out.exe");
    } catch (const std::exception& e) {
        text = e.what();
    }
    // The text is printed so the system's wording shows in the test log.
    std::printf("%s\n", text.c_str());
    // Valid UTF-8 that names the file and holds Cyrillic text beyond the file's own name.
    EXPECT_GT(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                  static_cast<int>(text.size()), nullptr, 0),
              0)
        << text;
    EXPECT_NE(text.find(root / "нет.exe"), std::string::npos) << text;
    // Only the part after the first ": " is searched, so the Cyrillic file name itself cannot pass
    // the check.
    const std::string reason = text.substr(text.find(": ") + 2);
    EXPECT_NE(reason.find("\xD0"), std::string::npos) << "no Russian text: " << text;
}

TEST_F(WindowsFiles, TreeWriterCarriesTheLastWriteTimeAndTheReadOnlyAttribute) {
    const std::string src = root / "старый.dll";
    ASSERT_TRUE(wine_test::write_bytes(src, "old"));
    HANDLE file = CreateFileW(wide(src).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Early 2001, with a last digit in the 100 ns: the time is kept to the tick.
    const FILETIME long_ago{0x8C7E1237u, 0x01C0A3D4u};
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &long_ago));
    CloseHandle(file);
    // The read-only attribute is set only after the time has been written through the open handle.
    ASSERT_TRUE(SetFileAttributesW(wide(src).c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string dst = root / "копия\\старый.dll";
    // The writer creates the missing subfolder before placing the copy.
    native->make_tree_writer(root.path())->copy(src, "копия\\старый.dll");
    WIN32_FILE_ATTRIBUTE_DATA copied{};
    ASSERT_TRUE(GetFileAttributesExW(wide(dst).c_str(), GetFileExInfoStandard, &copied));
    EXPECT_EQ(CompareFileTime(&copied.ftLastWriteTime, &long_ago), 0);
    // Only the read-only bit is checked; other attribute bits may differ.
    EXPECT_NE(copied.dwFileAttributes & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(wine_test::read_bytes(dst), "old");
    // Both files are set back to normal, because Windows refuses to delete read-only files.
    SetFileAttributesW(wide(src).c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW(wide(dst).c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
