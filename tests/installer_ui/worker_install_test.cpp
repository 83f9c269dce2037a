// The installation worker through to the end: what a finished installation leaves, every
// step it reports, the wait for the agreement, the payload beside the installer, launching
// the program, and how the folder text is read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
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

// Covers the full successful path with the fixture's default payload and default folder. One run
// checks the summary box, the copied files, both links, the uninstall script, the recorded-file
// list, the pauses and the registry entry.
TEST_F(WorkerFixture, InstallsTheProgramFolderWithLinksScriptAndEntry) {
    // Binding with auto&& extends the returned object's lifetime to the end of the test, so the
    // window stays alive while the probe reads its inner state.
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    const auto boxes = install(window);

    // Exactly one box is expected: an error box shown ahead of "Done" would raise the count and
    // stop the test here, before the text checks.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Done");
    EXPECT_EQ(boxes[0].text, QString::fromStdString(
                                 "Qor Lumet v1.0.0 has been installed.\n\nFolder: " + target()));
    EXPECT_EQ(read_file(target() + "/main"), kProgram);
    // Whole permission sets are compared, so the execute bit the fixture gave the payload's
    // program must survive the copy.
    EXPECT_EQ(fs::status(target() + "/main").permissions(),
              fs::status(box.path("extract/main/main")).permissions());
    EXPECT_TRUE(is_file(target() + "/libanalyzer.so"));
    EXPECT_TRUE(is_file(target() + "/liblindrel.so"));
    EXPECT_TRUE(is_file(desktop_link()));
    EXPECT_TRUE(is_file(menu_link()));
    EXPECT_NE(read_file(desktop_link()).find(target() + "/main"), std::string::npos);
    EXPECT_TRUE(is_file(target() + "/Uninstall_Qor Lumet.vbs"));
    // Only files that did not exist before are recorded, in creation order: program, desktop link,
    // menu link. The libraries and the uninstall script never appear in this list.
    EXPECT_EQ(state.created_files(),
              (std::vector<std::string>{target() + "/main", desktop_link(), menu_link()}));
    EXPECT_EQ(state.progress_var().get(), 100);
    // Running copies were looked for twice, and each look was followed by its pause. Only the
    // copies of this installation's program, through its folder: before the folder is made,
    // nothing can run from it.
    EXPECT_EQ(quiet.kills(), (std::vector<std::string>{target() + "/main"}));
    const auto sleeps = quiet.sleeps();
    // Two 1500 ms pauses, one after each look for running copies, and one 500 ms pause. There is
    // no 3000 ms retry wait, because the first copy attempt succeeded.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 1500ms), 2);
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 500ms), 1);
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 3000ms), 0);
    // kProgram writes launched.txt into its working folder when it runs, so the file's absence
    // shows the program was not started while launch-after-install was off.
    EXPECT_FALSE(is_file(target() + "/launched.txt")) << "not started unless asked";
    bool registered = false;
    // The registry is kept as files below the sandbox's registry root, and the entry is found by
    // its ini name at any depth. If several files match, the last one visited decides the result.
    for (const auto& entry : fs::recursive_directory_iterator(box.registry_root()))
        if (entry.path().filename() == "Qor Lumet.ini") {
            const std::string ini = read_file(entry.path());
            registered = ini.find("DisplayName") != std::string::npos &&
                         ini.find(target()) != std::string::npos;
        }
    EXPECT_TRUE(registered);
}

// Every bar value the window showed, each with the status text shown beside it. An update
// sets the bar first and the text right after, so the text that belongs to a value is the
// one found at the next value's write; the last one is read while the "Done" box is up
// (the label goes with the window).
struct ShownSteps {
    // Each pair is a bar value and its status text, in the order the bar was written. A pair's
    // text is filled in after its write, never at the write itself.
    std::vector<std::pair<int, QString>> steps;
    // QPointer becomes null when the label is destroyed with the window, which is what lets the
    // timer stop reading it.
    QPointer<QLabel> label;
    // The timer ticks whenever the test runs an event loop. This catches the final text, which no
    // later bar write would record.
    QTimer probe;
    void watch(InstallerWindow& window) {
        const InstallerWindowProbe state(window);
        label = state.status_label();
        // On each bar write, the previous pair is closed with the text shown now, then a new pair
        // is opened with an empty text. For example, writing 30 stores "Closing previous
        // version..." on the 15 pair.
        state.progress_var().on_write([this, &progress = state.progress_var()] {
            if (!steps.empty()) steps.back().second = label->text();
            steps.emplace_back(progress.get(), QString());
        });
        QObject::connect(&probe, &QTimer::timeout, [this] {
            // Keeps overwriting the newest pair's text while the label exists. After the write of
            // 100, "Installation complete!" is picked up on a later tick while the "Done" box is
            // up.
            if (label && !steps.empty()) steps.back().second = label->text();
        });
        probe.start(1);
    }
};

// Three configurations are run. Each recorded sequence is split into a fixed head, the copy's own
// reports, and a fixed tail that depends on the grant case.
TEST_F(WorkerFixture, ReportsEveryStepInOrderWithItsPercentAndText) {
    struct Case {
        const char* admin_mode;
        bool grant;
        // True only when admin_mode is "installer_only" and the grant is set; it decides whether
        // the 74 step belongs in the tail.
        bool grant_step_shown;
    } cases[] = {
        {"installer_only", false, false},  // as shipped: the bar goes from 70 straight to 75
        {"installer_only", true, true},
        {"none", true, false},  // only "installer_only" allows the grant
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.admin_mode) + (c.grant ? " with grant" : " without grant"));
        testing::Sandbox inner;  // a fresh sandbox per case
        // Points the extraction at the fixture's payload for this case's run.
        set_packager_extraction_dir(box.path("extract"));
        Config cfg = no_elevation();
        cfg.admin_mode = c.admin_mode;
        cfg.grant_folder_write = c.grant;
        auto&& [window, state] = ProbedWindow(nullptr, cfg);
        ShownSteps shown;
        shown.watch(window);
        // The agreement is ticked before Install, so the worker passes the 30 step without
        // waiting.
        state.license_checkbutton()->click();
        window.start_installation();
        window.run();
        // A worker still running after 10 s fails the whole test here, not just this case.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.worker_running(); }, 10000));

        std::vector<std::pair<int, QString>> expected_head{
            {15, "Closing previous version..."},
            {30, "Waiting for license acceptance..."},
            {40, "Preparing folder..."},
            {50, "Copying files..."}};
        std::vector<std::pair<int, QString>> expected_tail{{75, "Creating shortcuts..."},
                                                           {82, "Registering in the system..."},
                                                           {100, "Installation complete!"}};
        // With the grant, the tail grows from three entries to four and the bar goes 70, 74, 75
        // instead of 70, 75.
        if (c.grant_step_shown)
            expected_tail.insert(expected_tail.begin(),
                                 {74, "Granting write access to the installation folder..."});
        const auto& steps = shown.steps;
        // The check is strictly greater, so at least one copy report must lie between the head and
        // the tail.
        ASSERT_GT(steps.size(), expected_head.size() + expected_tail.size());
        // The head is always exactly the first four pairs, hence the literal 4 here and at
        // copy_begin.
        EXPECT_EQ(std::vector(steps.begin(), steps.begin() + 4), expected_head);
        EXPECT_EQ(std::vector(steps.end() - expected_tail.size(), steps.end()), expected_tail);
        // Between them only the copy's own reports: each names a file, the bar never falls
        // and the last one stands at 70.
        const auto copy_begin = steps.begin() + 4;
        const auto copy_end = steps.end() - expected_tail.size();
        ASSERT_NE(copy_begin, copy_end);
        // Starts from the head's last value, 50, so even the first copy report may not fall below
        // it.
        int last = 50;
        for (auto it = copy_begin; it != copy_end; ++it) {
            EXPECT_TRUE(it->second.startsWith("Copying: ")) << it->second.toStdString();
            EXPECT_GE(it->first, last);
            last = it->first;
        }
        // Whatever the number of files, the copy's last report stands at 70.
        EXPECT_EQ((copy_end - 1)->first, 70);
    }
}

// The agreement is left unticked, so the worker stops at 30 with the box blinking.
TEST_F(WorkerFixture, WaitsForTheAgreementWithTheBoxBlinkingThenGoesOn) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    window.start_installation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state._license_blinking(); }, 10000));
    EXPECT_EQ(state.progress_var().get(), 30);
    EXPECT_EQ(state.status_label()->text(), "Waiting for license acceptance...");
    EXPECT_FALSE(is_dir(target())) << "nothing is made before the agreement";
    // About 300 ms of event loop pass to show the wait holds over time, not only at its first
    // moment.
    QTest::qWait(300);
    EXPECT_FALSE(is_dir(target()));
    state.license_checkbutton()->click();
    // Ticking stops the blinking at once, before any event loop runs.
    EXPECT_FALSE(state._license_blinking());
    // run() lets the worker go on past the wait and lets the window close when it is done.
    window.run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.worker_running(); }, 10000));
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].title, "Done");
    EXPECT_TRUE(is_file(target() + "/main"));
}

TEST_F(WorkerFixture, AcceptedAgreementPassesWithoutBlinking) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    bool blinked = false;
    QTimer probe;
    // Samples the blink flag every tick across the whole installation. blinked stays false only if
    // no sample ever saw it on.
    QObject::connect(&probe, &QTimer::timeout, [&] { blinked |= state._license_blinking(); });
    probe.start(1);
    install(window);
    EXPECT_FALSE(blinked);
}

TEST_F(WorkerFixture, CancelWhileWaitingCreatesNothingAndSaysNothingMore) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    // The Cancel question is answered Yes without a user.
    answerer.set_answer(QMessageBox::Yes);
    window.start_installation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state._license_blinking(); }, 10000));
    window.on_cancel();
    window.run();
    // The limit is 2 s instead of 10, because a cancelled wait should end quickly.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.worker_running(); }, 2000));
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].title, "Cancel");
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_FALSE(fs::exists(desktop_link()));
    EXPECT_TRUE(state.created_files().empty());
    const auto sleeps = quiet.sleeps();
    // A single 1500 ms pause means only the first look for running copies ran; the worker stopped
    // at the wait.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 1500ms), 1)
        << "only the first end of running copies happened";
}

TEST_F(WorkerFixture, PayloadBesideTheInstallerIsUsedWithoutAnExtractionFolder) {
    // With no extraction folder, the payload is looked up as "main" beside the installer path,
    // here download/main beside download/varnel.
    set_packager_extraction_dir(std::nullopt);
    box.write("download/main/main", kProgram, true);
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    // installer_path() is assigned directly; no file is ever written at download/varnel.
    state.installer_path() = box.path("download/varnel");
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Done");
    EXPECT_EQ(read_file(target() + "/main"), kProgram);
}

TEST_F(WorkerFixture, OneFilePayloadIsCopiedOntoTheProgramFile) {
    Config cfg = no_elevation();
    cfg.one_file = true;
    // Removes the fixture's folder payload, so the single file written next is what sits at
    // extract/main.
    fs::remove_all(box.path("extract"));
    box.write("extract/main", kProgram, true);
    auto&& [window, state] = ProbedWindow(nullptr, cfg);
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Done");
    EXPECT_EQ(read_file(target() + "/main"), kProgram);
    EXPECT_EQ(state.progress_var().get(), 100);
}

TEST_F(WorkerFixture, LaunchAfterInstallStartsTheProgramInItsFolder) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state.launch_after_install().set(true);
    install(window);
    // The program's own file is polled rather than checked once, since it may appear after the
    // window has closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return is_file(target() + "/launched.txt"); }, 5000));
    // kProgram writes to "$PWD/launched.txt", so finding the file in the target shows the program
    // ran with the install folder as its working folder.
    EXPECT_EQ(read_file(target() + "/launched.txt"), "started\n");
}

TEST_F(WorkerFixture, LaunchThatCannotStartShowsNothing) {
    // Text without the execute bit cannot be started. The failure adds no box, and the window
    // still closes.
    box.write("extract/main/main", "not a program", false);
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state.launch_after_install().set(true);
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Done");
    EXPECT_TRUE(state.root().isNull());
}

TEST_F(WorkerFixture, FolderTextIsTrimmedAndABlankTextMeansTheDefault) {
    {
        auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
        const std::string dir = box.path("elsewhere");
        state.install_path().set(QString::fromStdString("  " + dir + "  "));
        const auto boxes = install(window);
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(boxes.back().text.endsWith(QString::fromStdString("Folder: " + dir)));
        EXPECT_TRUE(is_file(dir + "/main"));
        // The field keeps its untrimmed text; only the worker's copy of the folder is trimmed.
        EXPECT_EQ(state.install_path().get(), QString::fromStdString("  " + dir + "  "));
    }
    {
        auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
        // Three spaces trim to empty, which selects the default target().
        state.install_path().set("   ");
        state.license_checkbutton()->click();
        window.start_installation();
        // Changes after Install reach the window only.
        state.install_path().set(QString::fromStdString(box.path("too-late")));
        state.create_desktop_shortcut().set(false);
        window.run();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.worker_running(); }, 10000));
        EXPECT_TRUE(is_file(target() + "/main"));
        EXPECT_FALSE(fs::exists(box.path("too-late")));
        EXPECT_TRUE(is_file(desktop_link()));
    }
}

// A relative folder text names a folder below the installer's current folder; every record
// of it (summary, entry, script, links) names that folder absolutely.
TEST_F(WorkerFixture, RelativeFolderTextIsMadeAbsoluteAgainstTheCurrentFolder) {
    // The current folder is process-wide, so it is saved here and set back after the loop.
    const QString before = QDir::currentPath();
    box.mkdir("start/here");
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(box.path("start/here"))));
    struct Case {
        const char* text;
        std::string folder;
    } cases[] = {{"rel/dir", box.path("start/here/rel/dir")},
                 {"../up", box.path("start/up")},
                 {"  ./dot/  ", box.path("start/here/dot")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
        state.install_path().set(QString::fromUtf8(c.text));
        const auto boxes = install(window);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(
            boxes.back().text,
            QString::fromStdString("Qor Lumet v1.0.0 has been installed.\n\nFolder: " + c.folder));
        EXPECT_EQ(read_file(c.folder + "/main"), kProgram);
        const std::string entry = read_file(desktop_link());
        // Exec carries the quoted program path. Path and Icon are matched up to the newline, so
        // nothing may follow the folder on those lines.
        EXPECT_NE(entry.find("Exec=\"" + c.folder + "/main\""), std::string::npos) << entry;
        EXPECT_NE(entry.find("Path=" + c.folder + "\n"), std::string::npos) << entry;
        EXPECT_NE(entry.find("Icon=" + c.folder + "/Qor Lumet.png\n"), std::string::npos) << entry;
        bool located = false;
        for (const auto& file : fs::recursive_directory_iterator(box.registry_root()))
            if (file.path().filename() == "Qor Lumet.ini")
                located = read_file(file.path()).find(c.folder + "/Uninstall_Qor Lumet.vbs") !=
                          std::string::npos;
        EXPECT_TRUE(located) << "the uninstall command names the absolute script";
        // Only the worker's copy becomes absolute; the field still shows the relative text the
        // user typed.
        EXPECT_EQ(state.install_path().get(), QString::fromUtf8(c.text))
            << "the entry keeps its text";
    }
    QDir::setCurrent(before);
}

}  // namespace
}  // namespace varnel
