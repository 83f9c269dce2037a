// The uninstaller's texts: its question and the closing summary of a removal.
#include "uninstall_fixture.h"

namespace varnel::testing {
namespace {

// The program file goes while a loose file and a subfolder stay, and report.user_files names them
// relative to the folder, with exports ahead of notes.txt although it was added after it.
TEST_F(UninstallRemovalTest, UserFilesKeepTheFolderAndTheSummarySaysWhy) {
    fake.program_removable_while_running = true;
    fake.add_file(kDir + "\\notes.txt", "mine");
    fake.add_dir(kDir + "\\exports");
    const UninstallReport report = uninstall();
    EXPECT_EQ(fake.file(kDir + "\\notes.txt"), "mine");
    EXPECT_TRUE(fake.is_directory(kDir + "\\exports"));
    EXPECT_FALSE(fake.exists(kExe));
    EXPECT_EQ(report.user_files, (std::vector<std::string>{"exports", "notes.txt"}));
    const std::string summary = uninstall_summary(report, cfg);
    EXPECT_NE(summary.find("The folder C:\\Program Files\\Qor Lumet was kept because it holds "
                           "files that were not installed with Qor Lumet:\n\u2022 exports\n\u2022 "
                           "notes.txt"),
              std::string::npos)
        << summary;
    // Files the user put in the folder keep the folder, but they do not make the removal count as
    // incomplete.
    EXPECT_FALSE(uninstall_incomplete(report));
}

// What the box says of the old place follows what was removed there.
TEST_F(UninstallRemovalTest, TheOldPlaceSentenceCountsWhatWasRemoved) {
    // Each row pairs counts with the one sentence expected: one shortcut reads "Its shortcut ...
    // was", two read "Its 2 shortcuts ... were", and zero of both gives the not-found sentence
    // instead.
    const struct {
        int entries;
        int shortcuts;
        std::string sentence;
    } cases[] = {
        {1, 0,
         "Its entry in the list of installed programs, made for that place, was removed "
         "too."},
        {0, 1, "Its shortcut, made for that place, was removed too."},
        {0, 2, "Its 2 shortcuts, made for that place, were removed too."},
        {1, 2,
         "Its entry in the list of installed programs and its 2 shortcuts, made for that "
         "place, were removed too."},
        {0, 0, "No shortcut or entry of that place was found."},
    };
    for (const auto& c : cases) {
        // A bare report with only install_dir and moved_from set is enough for the summary to
        // speak of the old place, so the counts alone choose the sentence.
        UninstallReport report;
        report.install_dir = kDir;
        report.moved_from = "D:\\Old";
        report.old_place_entries_removed = c.entries;
        report.old_place_shortcuts_removed = c.shortcuts;
        EXPECT_NE(uninstall_summary(report, cfg)
                      .find("from D:\\Old, where nothing is left now. " + c.sentence),
                  std::string::npos)
            << c.entries << " " << c.shortcuts << ": " << uninstall_summary(report, cfg);
    }
}

// Six removals of three kinds, two each, become one line per kind in the order first met, with the
// kind made plural and counted, e.g. two "uninstall entry" become "uninstall entries (2)"; the
// whole text is compared, heading and blank line included.
TEST_F(UninstallRemovalTest, CountsAreSpelledAsPlurals) {
    UninstallReport report;
    report.removed = {{"uninstall entry", "a"},  {"uninstall entry", "b"},
                      {"desktop shortcut", "c"}, {"desktop shortcut", "d"},
                      {"uninstall script", "e"}, {"uninstall script", "f"}};
    EXPECT_EQ(uninstall_summary(report, cfg),
              "Qor Lumet has been removed from this computer.\n\nRemoved:\n"
              "\u2022 uninstall entries (2)\n\u2022 desktop shortcuts (2)\n"
              "\u2022 uninstall scripts (2)");
}

TEST_F(UninstallRemovalTest, QuestionNamesTheProductAndTheFolder) {
    EXPECT_EQ(uninstall_question_title(cfg), "Uninstall Qor Lumet");
    const std::string question = uninstall_question(kDir, cfg);
    // rfind at position 0 returns 0 only when the question starts with this text.
    EXPECT_EQ(question.rfind("Remove Qor Lumet from this computer?\n\n", 0), 0u);
    EXPECT_NE(question.find(kDir), std::string::npos);
}

TEST_F(UninstallRemovalTest, LongListsOfUserFilesAreCut) {
    UninstallReport report;
    report.install_dir = kDir;
    report.removed.push_back({"program file", kExe});
    // Thirteen names, f10 to f22: the list shows the first ten, f10 to f19, then "and 3 more" for
    // the remaining 13 - 10, so f20 must not appear.
    for (int i = 0; i < 13; ++i) report.user_files.push_back("f" + std::to_string(10 + i));
    const std::string summary = uninstall_summary(report, cfg);
    EXPECT_NE(summary.find("\u2022 f19\n\u2022 and 3 more"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("f20"), std::string::npos);
}

}  // namespace
}  // namespace varnel::testing
