// The installation worker end to end inside the window (offscreen): the real worker, the real
// file system, links and registry below a sandbox; only ending processes by name and the
// length of sleeps are held back (QuietPlatform).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <thread>

#include "installer/sysops/testing/fake_platform.h"
#include "installer/ui/installer_window.h"
#include "installer/ui/packager.h"
#include "support/installer_window_probe.h"
#include "support/modal_answerer.h"
#include "support/quiet_platform.h"
#include "support/sandbox.h"

namespace varnel {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::InstallerWindowProbe;
using testing::is_dir;
using testing::is_file;
using testing::ModalAnswerer;
using testing::ProbedWindow;
using testing::read_file;
using testing::SeenBox;

// Starts from the shipped configuration with require_admin off, so the window never asks for
// elevation in these tests.
Config no_elevation() {
    Config cfg = shipped_config();
    cfg.require_admin = false;
    return cfg;
}

// A shell script that writes "started" into launched.txt in its working folder. The tests use that
// file to see whether the program ran and in which folder.
const char* kProgram = "#!/bin/sh\necho started > \"$PWD/launched.txt\"\n";

// Each test gets a fresh sandbox, a QuietPlatform that records process ends and sleeps, the
// platform swapped in for the test's lifetime, and an answerer for message boxes.
struct WorkerFixture : ::testing::Test {
    testing::Sandbox box;
    testing::QuietPlatform quiet;
    // Declared after quiet, so it is built after it and destroyed before it; the swapped-in
    // platform never outlives its target.
    ScopedPlatform scoped{quiet};
    ModalAnswerer answerer;

    WorkerFixture() {
        // The unpacked payload: the program folder "main" with the program and its parts.
        box.write("extract/main/main", kProgram, true);
        // The two libraries are 3000 bytes each with different fill letters, so a test reading one
        // back can tell which file it got.
        box.write("extract/main/libanalyzer.so", std::string(3000, 'r'));
        box.write("extract/main/liblindrel.so", std::string(3000, 'e'));
        // The destructor resets this to nullopt, so no later test finds an extraction folder
        // inside a sandbox that is already gone.
        set_packager_extraction_dir(box.path("extract"));
    }
    ~WorkerFixture() override { set_packager_extraction_dir(std::nullopt); }

    // The default install folder the window picks inside the sandbox. Tests that change the folder
    // text compare against other paths instead.
    std::string target() const { return box.path("programs/Qor Lumet"); }
    std::string desktop_link() const { return box.desktop() + "/Qor Lumet.desktop"; }
    std::string menu_link() const {
        return box.start_menu_base() + "/applications/Qor Lumet/Qor Lumet.desktop";
    }

    // Presses Install (after ticking the agreement when asked) and runs the window until it
    // closes; returns the message boxes it showed.
    std::vector<SeenBox> install(InstallerWindow& window, bool accept_first = true) {
        // A temporary probe is enough, because it is used only to tick the agreement box.
        if (accept_first) InstallerWindowProbe(window).license_checkbutton()->click();
        window.start_installation();
        window.run();
        // EXPECT rather than ASSERT, since the function must still return a value; after a timeout
        // the boxes seen so far are returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.worker_running(); }, 10000));
        // The answerer keeps every box from every window in the test, so callers that install
        // twice compare against a count taken earlier.
        return answerer.boxes();
    }
};

// Covers the full successful path with the default payload and folder. One run checks the copied
// files, links, script, recorded list, pauses and registry entry.
TEST_F(WorkerFixture, InstallsTheProgramFolderWithLinksScriptAndEntry) {
    // auto&& extends the returned object's lifetime to the end of the test, which keeps the window
    // alive for the probe.
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    const auto boxes = install(window);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Done");
    EXPECT_EQ(boxes[0].text, QString::fromStdString(
                                 "Qor Lumet v1.0.0 has been installed.\n\nFolder: " + target()));
    EXPECT_EQ(read_file(target() + "/main"), kProgram);
    // The permissions must match the payload's, which includes the execute bit set in the fixture.
    EXPECT_EQ(fs::status(target() + "/main").permissions(),
              fs::status(box.path("extract/main/main")).permissions());
    EXPECT_TRUE(is_file(target() + "/libanalyzer.so"));
    EXPECT_TRUE(is_file(target() + "/liblindrel.so"));
    EXPECT_TRUE(is_file(desktop_link()));
    EXPECT_TRUE(is_file(menu_link()));
    EXPECT_NE(read_file(desktop_link()).find(target() + "/main"), std::string::npos);
    EXPECT_TRUE(is_file(target() + "/Uninstall_Qor Lumet.vbs"));
    // Only files new to this run are recorded, in creation order. Libraries and the script never
    // appear here.
    EXPECT_EQ(state.created_files(),
              (std::vector<std::string>{target() + "/main", desktop_link(), menu_link()}));
    EXPECT_EQ(state.progress_var().get(), 100);
    // Running copies were looked for twice, and each look was followed by its pause. Only the
    // copies of this installation's program, through its folder: before the folder is made,
    // nothing can run from it.
    EXPECT_EQ(quiet.kills(), (std::vector<std::string>{target() + "/main"}));
    const auto sleeps = quiet.sleeps();
    // Two 1500 ms pauses, one per look for running copies, and one 500 ms pause. There is no 3000
    // ms retry wait, because the first attempt succeeded.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 1500ms), 2);
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 500ms), 1);
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 3000ms), 0);
    // kProgram's marker file is missing, which shows the program did not run.
    EXPECT_FALSE(is_file(target() + "/launched.txt")) << "not started unless asked";
    bool registered = false;
    // If several registry ini files match, the last one visited decides registered.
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
    // Pairs of bar value and status text in write order; each pair's text is filled in after its
    // write.
    std::vector<std::pair<int, QString>> steps;
    // Null once the label dies with the window, which stops the timer from reading it.
    QPointer<QLabel> label;
    QTimer probe;
    void watch(InstallerWindow& window) {
        const InstallerWindowProbe state(window);
        label = state.status_label();
        // A write first closes the previous pair with the text shown now, then opens a new pair
        // with an empty text.
        state.progress_var().on_write([this, &progress = state.progress_var()] {
            if (!steps.empty()) steps.back().second = label->text();
            steps.emplace_back(progress.get(), QString());
        });
        QObject::connect(&probe, &QTimer::timeout, [this] {
            // Keeps refreshing the newest pair's text, so the text for 100 is caught after its
            // write.
            if (label && !steps.empty()) steps.back().second = label->text();
        });
        probe.start(1);
    }
};

TEST_F(WorkerFixture, ReportsEveryStepInOrderWithItsPercentAndText) {
    struct Case {
        const char* admin_mode;
        bool grant;
        // Whether the 74 step is expected: only "installer_only" together with the grant shows it.
        bool grant_step_shown;
    } cases[] = {
        {"installer_only", false, false},  // as shipped: the bar goes from 70 straight to 75
        {"installer_only", true, true},
        {"none", true, false},  // only "installer_only" allows the grant
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.admin_mode) + (c.grant ? " with grant" : " without grant"));
        testing::Sandbox inner;  // a fresh sandbox per case
        set_packager_extraction_dir(box.path("extract"));
        Config cfg = no_elevation();
        cfg.admin_mode = c.admin_mode;
        cfg.grant_folder_write = c.grant;
        auto&& [window, state] = ProbedWindow(nullptr, cfg);
        ShownSteps shown;
        shown.watch(window);
        // Ticked beforehand, so the worker does not stop at 30.
        state.license_checkbutton()->click();
        window.start_installation();
        window.run();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.worker_running(); }, 10000));

        std::vector<std::pair<int, QString>> expected_head{
            {15, "Closing previous version..."},
            {30, "Waiting for license acceptance..."},
            {40, "Preparing folder..."},
            {50, "Copying files..."}};
        std::vector<std::pair<int, QString>> expected_tail{{75, "Creating shortcuts..."},
                                                           {82, "Registering in the system..."},
                                                           {100, "Installation complete!"}};
        if (c.grant_step_shown)
            expected_tail.insert(expected_tail.begin(),
                                 {74, "Granting write access to the installation folder..."});
        const auto& steps = shown.steps;
        // The count must be strictly greater, so at least one copy report lies between the head
        // and the tail.
        ASSERT_GT(steps.size(), expected_head.size() + expected_tail.size());
        // The head is always exactly the first four pairs.
        EXPECT_EQ(std::vector(steps.begin(), steps.begin() + 4), expected_head);
        EXPECT_EQ(std::vector(steps.end() - expected_tail.size(), steps.end()), expected_tail);
        // Between them only the copy's own reports: each names a file, the bar never falls
        // and the last one stands at 70.
        const auto copy_begin = steps.begin() + 4;
        const auto copy_end = steps.end() - expected_tail.size();
        ASSERT_NE(copy_begin, copy_end);
        // Starts at the head's last value, 50, so no copy report may fall below it.
        int last = 50;
        for (auto it = copy_begin; it != copy_end; ++it) {
            EXPECT_TRUE(it->second.startsWith("Copying: ")) << it->second.toStdString();
            EXPECT_GE(it->first, last);
            last = it->first;
        }
        // The copy's last report is 70 whatever the number of files; with the grant the bar goes
        // on to 74.
        EXPECT_EQ((copy_end - 1)->first, 70);
    }
}

TEST_F(WorkerFixture, WaitsForTheAgreementWithTheBoxBlinkingThenGoesOn) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    // Without the tick, the worker halts at 30 and starts the box blinking.
    window.start_installation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state._license_blinking(); }, 10000));
    EXPECT_EQ(state.progress_var().get(), 30);
    EXPECT_EQ(state.status_label()->text(), "Waiting for license acceptance...");
    EXPECT_FALSE(is_dir(target())) << "nothing is made before the agreement";
    // After 300 ms more of event loop the folder still does not exist, so the wait holds.
    QTest::qWait(300);
    EXPECT_FALSE(is_dir(target()));
    state.license_checkbutton()->click();
    // The click ends the blinking synchronously, before any loop runs.
    EXPECT_FALSE(state._license_blinking());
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
    // Samples the blink flag every tick; a single sighting sets blinked for good.
    QObject::connect(&probe, &QTimer::timeout, [&] { blinked |= state._license_blinking(); });
    probe.start(1);
    install(window);
    EXPECT_FALSE(blinked);
}

TEST_F(WorkerFixture, CancelWhileWaitingCreatesNothingAndSaysNothingMore) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    // The Cancel question will be answered Yes automatically.
    answerer.set_answer(QMessageBox::Yes);
    window.start_installation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state._license_blinking(); }, 10000));
    window.on_cancel();
    window.run();
    // A cancelled wait ends within 2 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.worker_running(); }, 2000));
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].title, "Cancel");
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_FALSE(fs::exists(desktop_link()));
    EXPECT_TRUE(state.created_files().empty());
    const auto sleeps = quiet.sleeps();
    // A single 1500 ms pause means the worker stopped at the wait, before the second look for
    // running copies.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 1500ms), 1)
        << "only the first end of running copies happened";
}

// A file named "blocked" sits where the folder's parent should be, so the folder cannot be
// created.
TEST_F(WorkerFixture, UnwritableFolderShowsBothErrorsAndDeletesNothing) {
    box.write("blocked", "a file where a folder should be");
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    const std::string dir = box.path("blocked/Qor Lumet");
    state.install_path().set(QString::fromStdString(dir));
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Error");
    // The first box is the fixed prefix followed by a reason after the blank line. The size check
    // below requires that reason to be non-empty.
    EXPECT_TRUE(boxes[0].text.startsWith(
        QString::fromStdString("Could not create folder:\n" + dir + "\n\n")))
        << boxes[0].text.toStdString();
    EXPECT_GT(boxes[0].text.size(),
              static_cast<int>(("Could not create folder:\n" + dir + "\n\n").size()));
    EXPECT_EQ(boxes[1].title, "Error");
    // The second box is a fixed general message that follows the detailed one.
    EXPECT_EQ(boxes[1].text, "Could not create the folder.");
    // The blocking file keeps its content; nothing was deleted.
    EXPECT_EQ(read_file(box.path("blocked")), "a file where a folder should be");
    // A null root shows the window closed after the errors.
    EXPECT_TRUE(state.root().isNull());
}

TEST_F(WorkerFixture, PayloadBesideTheInstallerWithoutTheProgramIsReported) {
    set_packager_extraction_dir(std::nullopt);
    // Only a library is beside the installer, with no program.
    box.write("download/main/libanalyzer.so", "lib");
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state.installer_path() = box.path("download/varnel");
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    // The missing program is named by its full expected path, download/main/main.
    EXPECT_EQ(boxes[0].text,
              QString::fromStdString("Program file not found:\n" + box.path("download/main/main")));
    // The check happens before copying, so not even the library present in the payload reaches the
    // target.
    EXPECT_FALSE(fs::exists(target() + "/libanalyzer.so")) << "nothing is copied";
}

TEST_F(WorkerFixture, ExtractedPayloadWithoutTheProgramIsReportedBeforeCopying) {
    fs::remove(box.path("extract/main/main"));
    // A plain window is used, because this test reads nothing through a probe.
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
    // No 3000 ms wait: a missing program is reported without retrying.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 3000ms), 0);
}

TEST_F(WorkerFixture, PayloadBesideTheInstallerIsUsedWithoutAnExtractionFolder) {
    set_packager_extraction_dir(std::nullopt);
    box.write("download/main/main", kProgram, true);
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state.installer_path() = box.path("download/varnel");
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Done");
    EXPECT_EQ(read_file(target() + "/main"), kProgram);
}

TEST_F(WorkerFixture, AFailedAttemptIsFollowedByAPlainCopyAWaitAndANewAttempt) {
    // A folder stands where a library should go: the first attempt fails with an error.
    box.write("programs/Qor Lumet/libanalyzer.so/blocker", "x");
    // The hook runs on each recorded sleep. At the 3000 ms retry wait it removes the blocking
    // folder, so the next attempt can write the library.
    quiet.on_sleep = [&](std::chrono::milliseconds d) {
        if (d == 3000ms) fs::remove_all(target() + "/libanalyzer.so");
    };
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Done");
    const auto sleeps = quiet.sleeps();
    // One retry wait means one failed attempt followed by one successful one.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 3000ms), 1) << "one retry wait";
    // The program is copied in more than one attempt but recorded only once.
    EXPECT_EQ(
        std::count(state.created_files().begin(), state.created_files().end(), target() + "/main"),
        1);
    // The 'r' fill shows the real library was copied after the blocker went away.
    EXPECT_EQ(read_file(target() + "/libanalyzer.so"), std::string(3000, 'r'));
}

TEST_F(WorkerFixture, AttemptsThatKeepFailingEndWithTheFolderMessage) {
    // Nothing removes this blocker, so every attempt fails.
    box.write("programs/Qor Lumet/libanalyzer.so/blocker", "x");
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    // The message names the cause and the path.
    EXPECT_TRUE(boxes[0].text.startsWith("Could not copy the program folder.\n\n"))
        << boxes[0].text.toStdString();
    // The message names the path that could not be written.
    EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(target() + "/libanalyzer.so")))
        << boxes[0].text.toStdString();
    const auto sleeps = quiet.sleeps();
    // The retry wait is counted five times.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 3000ms), 5);
    // The plain copies brought the program over, yet only an attempt's own test counts; the
    // files this first installation made are removed again, the folder and what stood there
    // before stay.
    EXPECT_NE(
        std::find(state.created_files().begin(), state.created_files().end(), target() + "/main"),
        state.created_files().end());
    EXPECT_FALSE(fs::exists(target() + "/main"));
    // The blocker and the folder stay, because neither was recorded as made by this run.
    EXPECT_TRUE(is_file(target() + "/libanalyzer.so/blocker"));
    EXPECT_TRUE(is_dir(target()));
}

TEST_F(WorkerFixture, AnEmptyProgramIsRetriedAtOnceAndThenReported) {
    // An empty program file, written without the execute flag, makes each attempt's own test fail.
    box.write("extract/main/main", "");
    for (const int attempts : {5, 3}) {
        SCOPED_TRACE(attempts);
        // The inner sandbox moves the default target, which the expected message below names
        // through inner.path.
        testing::Sandbox inner;  // a fresh sandbox per case
        set_packager_extraction_dir(box.path("extract"));
        Config cfg = no_elevation();
        cfg.max_attempts = attempts;
        // Baselines for the answerer and the sleep recorder, since both keep counting across the
        // loop's cases.
        const std::size_t seen = answerer.boxes().size();
        const std::size_t slept = quiet.sleeps().size();
        auto&& [window, state] = ProbedWindow(nullptr, cfg);
        // Each attempt copies the whole folder, and its last file always reports 70.
        int copies_done = 0;
        // Adds one for each write of 70, the value the last file of every full copy reports.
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
        // One full copy per attempt: 5 and 3 copies for the two limits.
        EXPECT_EQ(copies_done, attempts);
        const auto sleeps = quiet.sleeps();
        // The wait is counted only past this case's baseline; an empty program is retried at once.
        EXPECT_EQ(std::count(sleeps.begin() + slept, sleeps.end(), 3000ms), 0)
            << "no wait between attempts";
    }
}

TEST_F(WorkerFixture, OneFilePayloadReportsTheFileMessage) {
    Config cfg = no_elevation();
    cfg.one_file = true;
    fs::remove_all(box.path("extract"));
    // Both the single-file payload and the program are empty, so the one-file copy fails.
    box.write("extract/main", "");  // the one-file payload, empty
    InstallerWindow window(nullptr, cfg);
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    // One-file mode reports "program file" where folder mode reports "program folder".
    EXPECT_TRUE(boxes[0].text.startsWith("Could not copy the program file.\n\n"))
        << boxes[0].text.toStdString();
}

TEST_F(WorkerFixture, OneFilePayloadIsCopiedOntoTheProgramFile) {
    Config cfg = no_elevation();
    cfg.one_file = true;
    fs::remove_all(box.path("extract"));
    box.write("extract/main", kProgram, true);
    auto&& [window, state] = ProbedWindow(nullptr, cfg);
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Done");
    EXPECT_EQ(read_file(target() + "/main"), kProgram);
    EXPECT_EQ(state.progress_var().get(), 100);
}

TEST_F(WorkerFixture, ShortcutsThatCannotBeWrittenAreNamedInTheSummary) {
    struct Case {
        // Which link to block, and the summary ending that case expects.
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
        // A folder holding a file stands where the link file goes, so writing the link fails.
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
        // The installation still succeeds. The summary just gains a "Not created:" line that lists
        // desktop before Start menu, separated by a comma.
        const QString expected =
            QString::fromStdString("Qor Lumet v1.0.0 has been installed.\n\nFolder: " +
                                   inner.path("programs/Qor Lumet")) +
            c.tail;
        EXPECT_EQ(answerer.boxes().back().text, expected);
    }
}

TEST_F(WorkerFixture, NoDesktopFolderMeansNoLinkAndNoWord) {
    // With no desktop folder at all, the desktop link is skipped.
    fs::remove_all(box.desktop());
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    // Unlike a failed write, a missing folder adds nothing to the summary.
    EXPECT_FALSE(boxes[0].text.contains("Not created"));
    // Only the program and the menu link are recorded.
    EXPECT_EQ(state.created_files(), (std::vector<std::string>{target() + "/main", menu_link()}));
}

// The Start-menu folder is made before any link: its failure ends the installation before
// the desktop link (maybe an earlier installation's) is touched.
TEST_F(WorkerFixture, StartMenuFolderFailureComesBeforeAnyLink) {
    // A file stands where the Start-menu base should be.
    box.write("menu-blocker", "a file where the Start-menu base should be");
    ::setenv("PROGRAMDATA", box.path("menu-blocker").c_str(), 1);
    // An earlier installation's desktop link, which must survive.
    box.write("home/Desktop/Qor Lumet.desktop", "an earlier installation's link");
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(box.path("menu-blocker"))))
        << boxes[0].text.toStdString();
    // The program is still listed as made by this run, even though the cleanup removed it (see the
    // next check).
    EXPECT_EQ(state.created_files(), (std::vector<std::string>{target() + "/main"}));
    EXPECT_FALSE(fs::exists(target() + "/main"));
    // The menu folder failed first, so the desktop link was never touched.
    EXPECT_EQ(read_file(desktop_link()), "an earlier installation's link");
    EXPECT_TRUE(is_dir(target())) << "folders stay";
    // Only recorded files are removed; the library was never recorded.
    EXPECT_TRUE(is_file(target() + "/libanalyzer.so")) << "unrecorded files stay";
}

TEST_F(WorkerFixture, LaunchAfterInstallStartsTheProgramInItsFolder) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    // Launch-after-install is turned on, so the program should start once the installation is
    // done.
    state.launch_after_install().set(true);
    install(window);
    // The program writes its marker asynchronously, so the file is polled for up to 5 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return is_file(target() + "/launched.txt"); }, 5000));
    EXPECT_EQ(read_file(target() + "/launched.txt"), "started\n");
}

TEST_F(WorkerFixture, LaunchThatCannotStartShowsNothing) {
    // Text without the execute bit cannot be started.
    box.write("extract/main/main", "not a program", false);
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state.launch_after_install().set(true);
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Done");
    // The launch failure shows no box, and the window still closes.
    EXPECT_TRUE(state.root().isNull());
}

TEST_F(WorkerFixture, FolderTextIsTrimmedAndABlankTextMeansTheDefault) {
    {
        auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
        const std::string dir = box.path("elsewhere");
        // Spaces are added around the folder text to check that it is trimmed.
        state.install_path().set(QString::fromStdString("  " + dir + "  "));
        const auto boxes = install(window);
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(boxes.back().text.endsWith(QString::fromStdString("Folder: " + dir)));
        EXPECT_TRUE(is_file(dir + "/main"));
        // The field keeps the spaces; only the worker's value is trimmed.
        EXPECT_EQ(state.install_path().get(), QString::fromStdString("  " + dir + "  "));
    }
    {
        auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
        // A blank text trims to empty, which selects the default target().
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
        // The desktop link is still made, because unticking came too late.
        EXPECT_TRUE(is_file(desktop_link()));
    }
}

// A failure after the copy over a working installation deletes only what this run made: the
// program and the links were there before, so the earlier installation keeps working (and a
// user's own file of such a name is never deleted).
TEST_F(WorkerFixture, FailedReinstallKeepsWhatWasThereBefore) {
    {
        // The first window lives in its own scope and is destroyed before the second one is built.
        InstallerWindow first(nullptr, no_elevation());
        ASSERT_EQ(install(first).back().title, "Done");
    }
    const std::string earlier_link = read_file(desktop_link());
    // Now the Start-menu base is a file: the second run fails after copying and the desktop
    // link.
    fs::remove_all(box.start_menu_base() + "/applications");
    // Replaces the menu folder with a file, so the second run fails after its copy.
    box.write("programdata/applications", "a file where the menu folder should be");
    // Baseline, because the answerer still holds the first run's "Done" box.
    const std::size_t seen = answerer.boxes().size();
    InstallerWindow second(nullptr, no_elevation());
    InstallerWindowProbe second_state(second);
    const auto boxes = install(second);
    ASSERT_EQ(boxes.size(), seen + 1);
    EXPECT_EQ(boxes.back().title, "Error");
    // Every file already existed, so none is recorded and none removed. The streamed front() is
    // evaluated only on failure, when the list is not empty.
    EXPECT_TRUE(second_state.created_files().empty()) << second_state.created_files().front();
    // The earlier program is still in place.
    EXPECT_EQ(read_file(target() + "/main"), kProgram) << "the program still runs";
    EXPECT_EQ(read_file(desktop_link()), earlier_link);
    // The earlier icon is still in place.
    EXPECT_TRUE(is_file(target() + "/Qor Lumet.png"));
}

TEST_F(WorkerFixture, OnlyFilesThatWereNotThereBeforeAreRecorded) {
    // The user's own file where the desktop link goes: written over, but never recorded.
    box.write("home/Desktop/Qor Lumet.desktop", "the user's own entry");
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    ASSERT_EQ(install(window).back().title, "Done");
    // The user's file is overwritten by the link but not recorded, so a later cleanup cannot
    // delete it.
    EXPECT_EQ(state.created_files(), (std::vector<std::string>{target() + "/main", menu_link()}));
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
        // Exec holds the quoted program path; Path and Icon must end at the newline.
        EXPECT_NE(entry.find("Exec=\"" + c.folder + "/main\""), std::string::npos) << entry;
        EXPECT_NE(entry.find("Path=" + c.folder + "\n"), std::string::npos) << entry;
        EXPECT_NE(entry.find("Icon=" + c.folder + "/Qor Lumet.png\n"), std::string::npos) << entry;
        bool located = false;
        for (const auto& file : fs::recursive_directory_iterator(box.registry_root()))
            if (file.path().filename() == "Qor Lumet.ini")
                located = read_file(file.path()).find(c.folder + "/Uninstall_Qor Lumet.vbs") !=
                          std::string::npos;
        EXPECT_TRUE(located) << "the uninstall command names the absolute script";
        // Only the worker's value is made absolute; the field still shows the typed text.
        EXPECT_EQ(state.install_path().get(), QString::fromUtf8(c.text))
            << "the entry keeps its text";
    }
    QDir::setCurrent(before);
}

TEST_F(WorkerFixture, ControlCharacterInTheFolderIsRefusedWithTheFolderBox) {
    // A tab inside the folder name.
    const std::string dir = box.path("bad\tname");
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state.install_path().set(QString::fromStdString(dir));
    const auto boxes = install(window);
    ASSERT_EQ(boxes.size(), 2u);
    // The folder is refused with a reason naming the control character, followed by the general
    // box.
    EXPECT_EQ(boxes[0].text,
              QString::fromStdString("Could not create folder:\n" + dir +
                                     "\n\nThe folder name contains a control character."));
    EXPECT_EQ(boxes[1].text, "Could not create the folder.");
    // Neither the folder nor a link exists, so the refusal came before any file work.
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_FALSE(fs::exists(desktop_link()));
}

// The installation ends while a box or chooser of the window still runs its own loop: the
// window closes them and goes once they have returned (it used to free them under their
// loops and crash).
TEST_F(WorkerFixture, InstallationEndingUnderAnOpenCancelQuestionClosesCleanly) {
    // The answerer leaves only the Cancel question open and answers every other box.
    answerer.leave_open = [](const QMessageBox& b) { return b.windowTitle() == "Cancel"; };
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state.license_checkbutton()->click();
    window.start_installation();
    // Blocks inside the question's own loop. Meanwhile the worker ends, "Done" is shown, and the
    // window closes the question.
    window.on_cancel();  // returns once the question is closed
    const auto boxes = answerer.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Cancel");
    EXPECT_EQ(boxes[1].title, "Done");
    // Closing the question is not an answer, so no cancel was recorded.
    EXPECT_FALSE(state.cancelled()) << "the question was never answered";
    window.run();
    // The window itself closed after the question returned.
    EXPECT_TRUE(state.root().isNull());
    // The question was never answered, so the installation was not stopped and the program is in
    // place.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.worker_running(); }, 10000));
    EXPECT_TRUE(is_file(target() + "/main"));
}

TEST_F(WorkerFixture, FailureUnderAnOpenCancelQuestionClosesCleanly) {
    box.write("blocked", "a file where a folder should be");
    // Leaves the Cancel question open again, this time while the folder creation fails.
    answerer.leave_open = [](const QMessageBox& b) { return b.windowTitle() == "Cancel"; };
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    // The folder's parent "blocked" is a file, so the folder cannot be made.
    state.install_path().set(QString::fromStdString(box.path("blocked/Qor Lumet")));
    state.license_checkbutton()->click();
    window.start_installation();
    window.on_cancel();
    const auto boxes = answerer.boxes();
    // The Cancel question comes first, then the detailed and the general error boxes.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].title, "Cancel");
    EXPECT_TRUE(boxes[1].text.startsWith("Could not create folder:"));
    EXPECT_EQ(boxes[2].text, "Could not create the folder.");
    window.run();
    // The window still closes after the failure.
    EXPECT_TRUE(state.root().isNull());
}

TEST_F(WorkerFixture, InstallationEndingUnderAnOpenFolderChooserClosesCleanly) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state.license_checkbutton()->click();
    const QString before = state.install_path().get();
    bool chooser_seen = false;
    QTimer probe;
    // Notes any tick on which a QFileDialog is the active modal widget.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        chooser_seen |= qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr;
    });
    probe.start(1);
    window.start_installation();
    // Blocks in the chooser's own loop until the finishing window closes it.
    window.browse_folder();  // left open; returns once the window closes it
    EXPECT_TRUE(chooser_seen);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].title, "Done");
    // The chooser was closed without a choice, so the folder field is unchanged.
    EXPECT_EQ(state.install_path().get(), before) << "a closed chooser chooses nothing";
    window.run();
    // The window itself closed after the chooser returned.
    EXPECT_TRUE(state.root().isNull());
}

}  // namespace
}  // namespace varnel
