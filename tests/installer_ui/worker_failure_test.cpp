// The installation worker when something goes wrong: a folder it cannot write, a payload
// without the program, copies that fail and are retried, shortcuts that cannot be written, a
// failed reinstallation, and a folder text it refuses.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "support/worker_fixture.h"

namespace varnel {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::InstallerWindowProbe;
using testing::is_dir;
using testing::is_file;
using testing::kProgram;
using testing::no_elevation;
using testing::ProbedWindow;
using testing::read_file;
using testing::WorkerFixture;

TEST_F(WorkerFixture, UnwritableFolderShowsBothErrorsAndDeletesNothing) {
    box.write("blocked", "a file where a folder should be");
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    const std::string dir = box.path("blocked/Qor Lumet");
    state.install_path().set(QString::fromStdString(dir));
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_TRUE(boxes[0].text.startsWith(
        QString::fromStdString("Could not create folder:\n" + dir + "\n\n")))
        << boxes[0].text.toStdString();
    EXPECT_GT(boxes[0].text.size(),
              static_cast<int>(("Could not create folder:\n" + dir + "\n\n").size()));
    EXPECT_EQ(boxes[1].title, "Error");
    EXPECT_EQ(boxes[1].text, "Could not create the folder.");
    EXPECT_EQ(read_file(box.path("blocked")), "a file where a folder should be");
    EXPECT_TRUE(state.root().isNull());
}

TEST_F(WorkerFixture, PayloadBesideTheInstallerWithoutTheProgramIsReported) {
    set_packager_extraction_dir(std::nullopt);
    box.write("download/main/libanalyzer.so", "lib");
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state.installer_path() = box.path("download/varnel");
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_EQ(boxes[0].text,
              QString::fromStdString("Program file not found:\n" + box.path("download/main/main")));
    EXPECT_FALSE(fs::exists(target() + "/libanalyzer.so")) << "nothing is copied";
}

TEST_F(WorkerFixture, ExtractedPayloadWithoutTheProgramIsReportedBeforeCopying) {
    fs::remove(box.path("extract/main/main"));
    InstallerWindow window(nullptr, no_elevation());
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    // The lookup finds no program in any folder and answers with the extraction folder's own
    // "main", which here is the payload folder: a folder is not the program.
    EXPECT_EQ(boxes[0].text,
              QString::fromStdString("Program file not found:\n" + box.path("extract/main")));
    EXPECT_FALSE(fs::exists(target() + "/libanalyzer.so")) << "nothing is copied";
    const auto sleeps = quiet.sleeps();
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 3000ms), 0);
}

TEST_F(WorkerFixture, AFailedAttemptIsFollowedByAPlainCopyAWaitAndANewAttempt) {
    // A folder stands where a library should go: the first attempt fails with an error.
    box.write("programs/Qor Lumet/libanalyzer.so/blocker", "x");
    quiet.on_sleep = [&](std::chrono::milliseconds d) {
        if (d == 3000ms) fs::remove_all(target() + "/libanalyzer.so");
    };
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Done");
    const auto sleeps = quiet.sleeps();
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 3000ms), 1) << "one retry wait";
    EXPECT_EQ(
        std::count(state.created_files().begin(), state.created_files().end(), target() + "/main"),
        1);
    EXPECT_EQ(read_file(target() + "/libanalyzer.so"), std::string(3000, 'r'));
}

TEST_F(WorkerFixture, AttemptsThatKeepFailingEndWithTheFolderMessage) {
    box.write("programs/Qor Lumet/libanalyzer.so/blocker", "x");
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    // The message names the cause and the path.
    EXPECT_TRUE(boxes[0].text.startsWith("Could not copy the program folder.\n\n"))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(target() + "/libanalyzer.so")))
        << boxes[0].text.toStdString();
    const auto sleeps = quiet.sleeps();
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 3000ms), 5);
    // The plain copies brought the program over, yet only an attempt's own test counts; the
    // files this first installation made are removed again, the folder and what stood there
    // before stay.
    EXPECT_NE(
        std::find(state.created_files().begin(), state.created_files().end(), target() + "/main"),
        state.created_files().end());
    EXPECT_FALSE(fs::exists(target() + "/main"));
    EXPECT_TRUE(is_file(target() + "/libanalyzer.so/blocker"));
    EXPECT_TRUE(is_dir(target()));
}

TEST_F(WorkerFixture, AnEmptyProgramIsRetriedAtOnceAndThenReported) {
    box.write("extract/main/main", "");
    for (const int attempts : {5, 3}) {
        SCOPED_TRACE(attempts);
        testing::Sandbox inner;  // a fresh sandbox per case
        set_packager_extraction_dir(box.path("extract"));
        Config cfg = no_elevation();
        cfg.max_attempts = attempts;
        const std::size_t seen = answerer.boxes().size();
        const std::size_t slept = quiet.sleeps().size();
        auto&& [window, state] = ProbedWindow(nullptr, cfg);
        // Each attempt copies the whole folder, and its last file always reports 70.
        int copies_done = 0;
        state.progress_var().on_write([&] { copies_done += state.progress_var().get() == 70; });
        state.license_checkbutton()->click();
        window.start_installation();
        window.run();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.worker_running(); }, 10000));
        ASSERT_EQ(answerer.boxes().size(), seen + 1);
        EXPECT_EQ(answerer.boxes().back().text,
                  QString::fromStdString("Could not copy the program folder.\n\n" +
                                         inner.path("programs/Qor Lumet/main") +
                                         ": the program file is empty"));
        EXPECT_EQ(copies_done, attempts);
        const auto sleeps = quiet.sleeps();
        EXPECT_EQ(std::count(sleeps.begin() + slept, sleeps.end(), 3000ms), 0)
            << "no wait between attempts";
    }
}

TEST_F(WorkerFixture, OneFilePayloadReportsTheFileMessage) {
    Config cfg = no_elevation();
    cfg.one_file = true;
    fs::remove_all(box.path("extract"));
    box.write("extract/main", "");  // the one-file payload, empty
    InstallerWindow window(nullptr, cfg);
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("Could not copy the program file.\n\n"))
        << boxes[0].text.toStdString();
}

TEST_F(WorkerFixture, ShortcutsThatCannotBeWrittenAreNamedInTheSummary) {
    struct Case {
        bool block_desktop, block_menu;
        QString tail;
    } cases[] = {
        {true, false, "\n\nNot created: desktop"},
        {true, true, "\n\nNot created: desktop, Start menu"},
        {false, true, "\n\nNot created: Start menu"},
    };
    for (const Case& c : cases) {
        testing::Sandbox inner;  // a fresh sandbox per case
        set_packager_extraction_dir(box.path("extract"));
        if (c.block_desktop) inner.write("home/Desktop/Qor Lumet.desktop/keep", "x");
        if (c.block_menu)
            inner.write("programdata/applications/Qor Lumet/Qor Lumet.desktop/keep", "x");
        const std::size_t seen = answerer.boxes().size();
        auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
        state.license_checkbutton()->click();
        window.start_installation();
        window.run();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.worker_running(); }, 10000));
        ASSERT_EQ(answerer.boxes().size(), seen + 1);
        const QString expected =
            QString::fromStdString("Qor Lumet v1.0.0 has been installed.\n\nFolder: " +
                                   inner.path("programs/Qor Lumet")) +
            c.tail;
        EXPECT_EQ(answerer.boxes().back().text, expected);
    }
}

TEST_F(WorkerFixture, NoDesktopFolderMeansNoLinkAndNoWord) {
    fs::remove_all(box.desktop());
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].text.contains("Not created"));
    EXPECT_EQ(state.created_files(), (std::vector<std::string>{target() + "/main", menu_link()}));
}

// The Start-menu folder is made before any link: its failure ends the installation before
// the desktop link (maybe an earlier installation's) is touched.
TEST_F(WorkerFixture, StartMenuFolderFailureComesBeforeAnyLink) {
    box.write("menu-blocker", "a file where the Start-menu base should be");
    ::setenv("PROGRAMDATA", box.path("menu-blocker").c_str(), 1);
    box.write("home/Desktop/Qor Lumet.desktop", "an earlier installation's link");
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(box.path("menu-blocker"))))
        << boxes[0].text.toStdString();
    EXPECT_EQ(state.created_files(), (std::vector<std::string>{target() + "/main"}));
    EXPECT_FALSE(fs::exists(target() + "/main"));
    EXPECT_EQ(read_file(desktop_link()), "an earlier installation's link");
    EXPECT_TRUE(is_dir(target())) << "folders stay";
    EXPECT_TRUE(is_file(target() + "/libanalyzer.so")) << "unrecorded files stay";
}

// A failure after the copy over a working installation deletes only what this run made: the
// program and the links were there before, so the earlier installation keeps working (and a
// user's own file of such a name is never deleted).
TEST_F(WorkerFixture, FailedReinstallKeepsWhatWasThereBefore) {
    {
        InstallerWindow first(nullptr, no_elevation());
        ASSERT_EQ(install(first).back().title, "Done");
    }
    const std::string earlier_link = read_file(desktop_link());
    // Now the Start-menu base is a file: the second run fails after copying and the desktop
    // link.
    fs::remove_all(box.start_menu_base() + "/applications");
    box.write("programdata/applications", "a file where the menu folder should be");
    const std::size_t seen = answerer.boxes().size();
    InstallerWindow second(nullptr, no_elevation());
    InstallerWindowProbe second_state(second);
    const auto boxes = install(second);
    ASSERT_EQ(boxes.size(), seen + 1);
    EXPECT_EQ(boxes.back().title, "Error");
    EXPECT_TRUE(second_state.created_files().empty()) << second_state.created_files().front();
    EXPECT_EQ(read_file(target() + "/main"), kProgram) << "the program still runs";
    EXPECT_EQ(read_file(desktop_link()), earlier_link);
    EXPECT_TRUE(is_file(target() + "/Qor Lumet.png"));
}

TEST_F(WorkerFixture, OnlyFilesThatWereNotThereBeforeAreRecorded) {
    // The user's own file where the desktop link goes: written over, but never recorded.
    box.write("home/Desktop/Qor Lumet.desktop", "the user's own entry");
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    ASSERT_EQ(install(window).back().title, "Done");
    EXPECT_EQ(state.created_files(), (std::vector<std::string>{target() + "/main", menu_link()}));
}

TEST_F(WorkerFixture, ControlCharacterInTheFolderIsRefusedWithTheFolderBox) {
    const std::string dir = box.path("bad\tname");
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state.install_path().set(QString::fromStdString(dir));
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text,
              QString::fromStdString("Could not create folder:\n" + dir +
                                     "\n\nThe folder name contains a control character."));
    EXPECT_EQ(boxes[1].text, "Could not create the folder.");
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_FALSE(fs::exists(desktop_link()));
}

}  // namespace
}  // namespace varnel
