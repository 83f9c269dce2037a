/*
 * Checks create_shortcut against the in-memory platform of FakeSysopsTest, which supplies `fake`
 * and `cfg`. Each written link lands in fake.links, and the folder-making and link-writing steps
 * land in order in fake.events. The fake's switches (link_leaves_file, link_write_succeeds,
 * mkdir_failures) steer each outcome. The tests pin down that the link's folder is made before the
 * link, that paths pass through unchanged, that an empty working folder becomes the target's
 * folder, and that a missing file or a failed write each give false.
 */
#include "fake_fixture.h"

namespace varnel::testing {
namespace {

class ShortcutTest : public FakeSysopsTest {};

const std::string kTarget = "C:\\Program Files\\Qor Lumet\\main.exe";
const std::string kDesktopLink = "C:\\Users\\Public\\Desktop\\Qor Lumet.lnk";

TEST_F(ShortcutTest, WritesTheLinkWithTargetFolderAndIcon) {
    ASSERT_TRUE(
        create_shortcut(kTarget, kDesktopLink, "C:\\Program Files\\Qor Lumet", kTarget, cfg));
    ASSERT_EQ(fake.links.size(), 1u);
    const ShellLink& link = fake.links[0];
    EXPECT_EQ(link.target, kTarget);
    EXPECT_EQ(link.link_path, kDesktopLink);
    EXPECT_EQ(link.working_dir, "C:\\Program Files\\Qor Lumet");
    EXPECT_EQ(link.icon, kTarget);
    // The expected display name matches the link's file name without ".lnk".
    EXPECT_EQ(link.display_name, "Qor Lumet");
    // The link's folder is made first.
    EXPECT_EQ(fake.events, std::vector<std::string>(
                               {"mkdir C:\\Users\\Public\\Desktop", "link " + kDesktopLink}));
    EXPECT_TRUE(fake.is_regular_file(kDesktopLink));
}

TEST_F(ShortcutTest, PathsReachTheLinkUnchangedWhateverTheyHold) {
    // Quotes of every kind and command-like text are data, never code.
    const std::string dir = "C:\\Owner's Tools\\‘Q’ \"x\" $(calc) `y` ; & %TEMP%";
    const std::string target = dir + "\\main.exe";
    // An apostrophe and non-ASCII letters in the link's own path must survive too.
    const std::string link_path = "C:\\Users\\Ann O'Neil\\Рабочий стол\\Qor Lumet.lnk";
    ASSERT_TRUE(create_shortcut(target, link_path, dir, target, cfg));
    ASSERT_EQ(fake.links.size(), 1u);
    EXPECT_EQ(fake.links[0].target, target);
    EXPECT_EQ(fake.links[0].link_path, link_path);
    EXPECT_EQ(fake.links[0].working_dir, dir);
    EXPECT_EQ(fake.links[0].icon, target);
}

TEST_F(ShortcutTest, EmptyWorkingFolderMeansTheTargetsFolder) {
    ASSERT_TRUE(create_shortcut(kTarget, kDesktopLink, "", "", cfg));
    // The target's folder is its path up to the last backslash: "C:\Program Files\Qor
    // Lumet\main.exe" gives "C:\Program Files\Qor Lumet".
    EXPECT_EQ(fake.links.at(0).working_dir, "C:\\Program Files\\Qor Lumet");
    EXPECT_EQ(fake.links.at(0).icon, "");  // no icon set
}

TEST_F(ShortcutTest, FalseUnlessTheLinkExistsAfterwards) {
    fake.link_leaves_file = false;  // reported as written, but no file
    EXPECT_FALSE(create_shortcut(kTarget, kDesktopLink, "", kTarget, cfg));

    // The second case is the reverse: the file is there, but the write reports failure.
    fake.link_leaves_file = true;
    fake.link_write_succeeds = false;
    EXPECT_FALSE(create_shortcut(kTarget, kDesktopLink, "", kTarget, cfg));
}

TEST_F(ShortcutTest, FolderThatCannotBeMadeGivesFalseWithoutAnAttempt) {
    fake.mkdir_failures["C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Qor Lumet"] =
        "Access is denied.";
    EXPECT_FALSE(create_shortcut(
        kTarget,
        "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Qor Lumet\\Qor Lumet.lnk", "",
        kTarget, cfg));
    // After the folder fails, no link is even attempted.
    EXPECT_TRUE(fake.links.empty());
    // The folder of a link that was not written stays.
    fake.add_file(kDesktopLink);
    fake.link_write_succeeds = false;
    // Desktop already exists, so only "New" is made; it is still there after the failed write.
    fake.add_dir("C:\\Users\\Public\\Desktop");
    EXPECT_FALSE(
        create_shortcut(kTarget, "C:\\Users\\Public\\Desktop\\New\\Qor Lumet.lnk", "", "", cfg));
    EXPECT_TRUE(fake.is_directory("C:\\Users\\Public\\Desktop\\New"));
}

TEST_F(ShortcutTest, LinkWithoutAFolderPartMakesNoFolder) {
    ASSERT_TRUE(create_shortcut("main.exe", "Qor Lumet.lnk", "", "", cfg));
    // With no folder part, there is no mkdir event, and the target has no folder to lend as
    // working folder.
    EXPECT_EQ(fake.events, std::vector<std::string>{"link Qor Lumet.lnk"});
    EXPECT_EQ(fake.links.at(0).working_dir, "");
}

}  // namespace
}  // namespace varnel::testing
