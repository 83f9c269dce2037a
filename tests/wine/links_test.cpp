// Links as the Windows layer meets them: reported as links, never followed, never entered.
// Wine 8 cannot make a Windows link, so the links are made on the POSIX side by
// with_posix_links.sh (CTest: wine_links_made_on_the_posix_side), which names their folder in
// QOR_POSIX_LINKS; without it these tests are skipped.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "installer/sysops/platform.h"
#include "wine_support.h"

namespace {

using varnel::EntryKind;

// Every test here works on the folder named by QOR_POSIX_LINKS, and SetUp skips the test before
// its body runs when that variable is unset.
class PosixLinks : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::optional<std::string> folder = wine_test::env("QOR_POSIX_LINKS");
        if (!folder) GTEST_SKIP() << "runs with links made on the POSIX side";
        root_ = *folder;
    }

    // Joins with a backslash, so a name may itself hold one: path("outside\\kept.txt") gives root_
    // + "\\outside\\kept.txt".
    std::string path(const std::string& name) const { return root_ + "\\" + name; }

    std::unique_ptr<varnel::Platform> native = varnel::make_native_platform();
    std::string root_;
};

// Each name is checked three ways: by full path on the platform, by name inside the opened root
// folder, and as an exact name-and-kind pair in the listing, so a link listed as Folder fails.
TEST_F(PosixLinks, EachLinkIsReportedAsALinkNotAsWhatItPointsAt) {
    const struct {
        std::string name;
        EntryKind kind;
    } cases[] = {{"outside", EntryKind::Folder}, {"folder-link", EntryKind::Link}};
    std::string error;
    const std::unique_ptr<varnel::FolderHandle> folder = native->open_folder(root_, error);
    ASSERT_NE(folder, nullptr) << error;
    std::vector<varnel::DirectoryEntry> listed = native->list_directory(root_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(native->entry_kind(path(c.name)), c.kind);
        EXPECT_EQ(folder->entry_kind(c.name), c.kind);
        EXPECT_NE(std::find(listed.begin(), listed.end(), varnel::DirectoryEntry{c.name, c.kind}),
                  listed.end());
    }
    EXPECT_EQ(native->entry_kind(path("outside\\kept.txt")), EntryKind::File);
    // Only the tests that follow links see what it points at.
    EXPECT_TRUE(native->is_directory(path("folder-link")));
}

TEST_F(PosixLinks, AFolderIsNotOpenedThroughALinkInItsPlace) {
    std::string error;
    EXPECT_NE(native->open_folder(path("outside"), error), nullptr) << error;
    // The refusal by path here and the refusal by name through the folder handle below give the
    // same error text.
    EXPECT_EQ(native->open_folder(path("folder-link"), error), nullptr);
    EXPECT_EQ(error, "a link stands in place of the folder");

    const std::unique_ptr<varnel::FolderHandle> folder = native->open_folder(root_, error);
    ASSERT_NE(folder, nullptr) << error;
    // The refused open above left its text in error, so clearing it here means the check below
    // proves the open through the folder handle wrote that text itself.
    error.clear();
    EXPECT_NE(folder->open_folder("outside", error), nullptr) << error;
    EXPECT_EQ(folder->open_folder("folder-link", error), nullptr);
    EXPECT_EQ(error, "a link stands in place of the folder");
}

TEST_F(PosixLinks, TheTreeWriterNeverWritesThroughALinkInPlaceOfAFolder) {
    wine_test::TempFolder source;
    ASSERT_TRUE(wine_test::write_bytes(source / "main.exe", "program"));
    const auto writer = native->make_tree_writer(path("inst"));

    // inst\\sub is a link, so both the direct copy and the copy a level deeper must throw rather
    // than create anything through it.
    EXPECT_ANY_THROW(writer->copy(source / "main.exe", "sub\\main.exe"));
    EXPECT_ANY_THROW(writer->copy(source / "main.exe", "sub\\deeper\\main.exe"));

    // Afterwards "outside" must still hold only kept.txt, and inst\\sub must still be a link
    // rather than a folder put in its place.
    std::vector<std::string> outside;
    for (const varnel::DirectoryEntry& entry : native->list_directory(path("outside")))
        outside.push_back(entry.name);
    EXPECT_EQ(outside, std::vector<std::string>{"kept.txt"}) << "written through the link";
    EXPECT_EQ(native->entry_kind(path("inst\\sub")), EntryKind::Link);
}

}  // namespace
