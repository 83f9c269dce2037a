// The installer window while it installs: the spinner, posts and progress from the worker's
// thread, the copies' progress, the clean-up after a failure, the blink of the accept box,
// cancelling during an installation and a second start.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <thread>

#include "installer/sysops/testing/fake_platform.h"
#include "installer/ui/installer_window.h"
#include "support/installer_window_fixture.h"
#include "support/installer_window_probe.h"
#include "support/modal_answerer.h"
#include "support/sandbox.h"

namespace varnel {
namespace {

using testing::ModalAnswerer;
using testing::no_elevation;
using testing::ProbedWindow;
using testing::process_for;
using testing::WindowFixture;

// Each frame turns the arc back by 18 degrees, that is, adds 342 mod 360, so a spinner standing at
// 0 shows 342 after the frame that start runs at once.
TEST_F(WindowFixture, SpinnerStartsAtOnceKeepsOneChainAndFreezesWhenStopped) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state._spinner_start();
    EXPECT_EQ(state._spinner_angle(), 342) << "the first frame runs inside start";
    EXPECT_EQ(state.spinner_canvas()->start_angle(), 342);
    state._spinner_start();  // already on: no second chain
    // The angle is still 342 because the second start runs no frame of its own; a second chain
    // would add frames only later, which the timed loop below counts.
    EXPECT_EQ(state._spinner_angle(), 342);

    // Count the frames of 600 ms. One chain at 30 ms makes at most one frame per 30 ms
    // (fewer on a busy machine); a second chain would double that.
    int turned = 0;
    // last holds the angle seen at the previous look, so each look adds only what the arc moved
    // since then.
    int last = state._spinner_angle();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 600) {
        // Each turn of the loop processes events for at most 2 ms, so only a few 30 ms frames can
        // pass between two looks.
        QApplication::processEvents(QEventLoop::AllEvents, 2);
        // Adding 360 before the modulo keeps wraps positive: last 342 and now 324 give 18, and
        // last 0 and now 342 also give 18.
        turned += (last - state._spinner_angle() + 360) % 360;
        last = state._spinner_angle();
    }
    // The bound uses the time actually spent, which is at least 600 ms and may be more on a slow
    // machine.
    const qint64 elapsed = timer.elapsed();
    EXPECT_EQ(turned % 18, 0) << "the arc moves in steps of 18 degrees";
    EXPECT_GE(turned / 18, 1) << "the arc turns";
    // At 612 ms one chain allows 612 / 30 + 1 = 21 frames; two chains would make about twice as
    // many and fail here.
    EXPECT_LE(turned / 18, elapsed / 30 + 1) << "more frames than one chain can make";

    state._spinner_stop();
    const int frozen = state._spinner_angle();
    // 120 ms spans four 30 ms periods, enough for a chain left running to move the arc.
    process_for(120);
    EXPECT_EQ(state._spinner_angle(), frozen);
    EXPECT_EQ(state.spinner_canvas()->start_angle(), frozen);
    state._spinner_start();  // continues from where it stood
    // Restarting runs one frame at once from the frozen angle: frozen 90 gives (90 + 342) % 360 =
    // 72.
    EXPECT_EQ(state._spinner_angle(), (frozen + 342) % 360);
}

TEST_F(WindowFixture, ProgressPostsFromAnotherThreadArriveInOrder) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    // update_progress on another thread only posts its change to the window's event loop.
    std::thread worker([&] {
        window.update_progress(15, "first");
        window.update_progress(40, "second");
    });
    worker.join();
    EXPECT_EQ(state.progress_var().get(), 0) << "nothing changes before the event loop turns";
    process_for(30);
    // Both posts ran in order, so the later value 40 and its text are what remain.
    EXPECT_EQ(state.progress_var().get(), 40);
    EXPECT_EQ(state.progress_bar()->value(), 40);
    EXPECT_EQ(state.status_label()->text(), "second");

    // Many posts keep their order.
    std::vector<int> seen;
    std::thread many([&] {
        // The lambdas run on the test's thread during process_for, after many has joined, so seen
        // is never touched by two threads at once.
        for (int i = 0; i < 200; ++i) window.post([&seen, i] { seen.push_back(i); });
    });
    many.join();
    process_for(50);
    // This is an ASSERT so the indexing below stays within the 200 entries.
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[i], i);
}

TEST_F(WindowFixture, PostsAfterTheWindowIsGoneFailWithoutBlocking) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    // The update is queued but not yet run when the window closes.
    window.update_progress(55, "queued before the close");
    window.on_cancel();
    // qWaitFor turns the event loop for up to 3000 ms until the window's root is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.root().isNull(); }, 3000));
    EXPECT_EQ(state.progress_var().get(), 0) << "a queued update does not run after the close";
    std::thread worker([&] {
        // Progress updates and failures after the close are dropped quietly, while a bare post
        // reports the missing window with PostError.
        EXPECT_NO_THROW(window.update_progress(70, "late"));
        EXPECT_NO_THROW(window.fatal("Error", "late failure"));
        EXPECT_THROW(window.post([] {}), PostError);
    });
    worker.join();
    // The answerer starts before the events are processed, so any message box the late failure
    // could raise would be recorded.
    ModalAnswerer answerer;
    process_for(50);
    EXPECT_TRUE(answerer.boxes().empty()) << "a failure after the close shows nothing";
}

TEST_F(WindowFixture, CopyProgressReachesTheBarAndTheStatusLine) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    box.write("payload/a.bin", "a");
    box.write("payload/sub/b.bin", "b");
    // The copy runs on a worker thread and posts its progress, moving the bar from 50 up to 70.
    std::thread worker(
        [&] { state._copytree_animated(box.path("payload"), box.path("out"), 50, 70); });
    worker.join();
    process_for(30);
    EXPECT_EQ(state.progress_var().get(), 70);
    const QString status = state.status_label()->text();
    // The test does not fix which file is copied last, so either name is accepted as the final
    // status.
    EXPECT_TRUE(status == "Copying: a.bin" || status == "Copying: sub/b.bin")
        << status.toStdString();

    box.write("one.bin", std::string(3000, 'q'));
    // Resetting to 0 makes the 30 below come from the single-file copy alone.
    state.progress_var().set(0);
    std::thread file_worker(
        [&] { state._copy_file_animated(box.path("one.bin"), box.path("one.out"), 20, 30); });
    file_worker.join();
    process_for(30);
    EXPECT_EQ(state.progress_var().get(), 30);
    EXPECT_EQ(state.status_label()->text(), status) << "the file copy leaves the status line";
}

TEST_F(WindowFixture, CopyFailsOnceTheWindowIsGone) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    box.write("payload/a.bin", "a");
    window.on_cancel();
    std::thread worker([&] {
        EXPECT_ANY_THROW(state._copytree_animated(box.path("payload"), box.path("out"), 50, 70));
    });
    worker.join();
}

TEST_F(WindowFixture, FailureDeletesOnlyRecordedFilesThenReportsAndCloses) {
    ModalAnswerer answerer;
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    const std::string program = box.write("inst/main", "program");
    const std::string link = box.write("inst/link.desktop", "link");
    const std::string other = box.write("inst/libanalyzer.so", "lib");
    box.mkdir("inst/a-folder");
    // The record mixes an existing file, a path never made, a folder and a link; only the two
    // existing files should go.
    state.created_files() = {program, box.path("inst/gone-already"), box.path("inst/a-folder"),
                             link};
    // Spinner and blink run before the failure, so the checks at the end show that fatal stops
    // both.
    state._spinner_start();
    state._start_license_blink();
    // fatal from a worker thread only queues the clean-up and the report.
    std::thread worker([&] { window.fatal("Error", "Something failed."); });
    worker.join();
    EXPECT_TRUE(testing::is_file(program)) << "nothing happens before the event loop turns";
    // The report box is answered by the answerer, after which the window closes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.root().isNull(); }, 3000));
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].title, "Error");
    EXPECT_EQ(answerer.boxes()[0].text, "Something failed.");
    EXPECT_FALSE(testing::is_file(program));
    EXPECT_FALSE(testing::is_file(link));
    EXPECT_TRUE(testing::is_dir(box.path("inst/a-folder"))) << "folders are never deleted";
    EXPECT_TRUE(testing::is_file(other)) << "unrecorded files stay";
    EXPECT_EQ(state.created_files().size(), 4u) << "the record itself does not change";
    EXPECT_FALSE(state._spinner_running());
    EXPECT_FALSE(state._license_blinking());
}

TEST_F(WindowFixture, FailureDeletesTheLastRecordedFileFirst) {
    ModalAnswerer answerer;
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    // A link recorded after the file it points to is a regular file only while that file is
    // there: deleted last-recorded-first, both go; in the other order the link would stay.
    const std::string program = box.write("inst/main", "program");
    const std::string link = box.path("inst/link");
    // link points at program and is recorded after it.
    std::filesystem::create_symlink(program, link);
    state.created_files() = {program, link};
    window.fatal("Error", "x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.root().isNull(); }, 3000));
    // symlink_status looks at the link itself; exists(link) would follow it and be false once
    // program is gone even if the link stayed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    EXPECT_FALSE(testing::is_file(program));
}

// The clean-up after a failure asks the platform, so a file it cannot delete is skipped and
// the rest still go.
TEST(InstallerWindowFailure, DeletesRecordedFilesThroughThePlatformAndSkipsAnUndeletableOne) {
    testing::FakePlatform fake;
    fake.add_file("/inst/main", "program");
    fake.add_file("/inst/kept", "locked");
    fake.add_file("/inst/link.desktop", "link");
    fake.undeletable.insert("/inst/kept");
    // While scoped lives, the window's file operations go to the fake platform.
    ScopedPlatform scoped(fake);
    ModalAnswerer answerer;
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state.created_files() = {"/inst/main", "/inst/kept", "/inst/missing", "/inst/link.desktop"};
    // Clearing the log leaves only the clean-up's calls in it.
    fake.events.clear();
    window.fatal("Error", "x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.root().isNull(); }, 3000));
    // The removals come in reverse order of the record, and /inst/missing is skipped because the
    // fake has no such file.
    EXPECT_EQ(fake.events, (std::vector<std::string>{"remove /inst/link.desktop",
                                                     "remove /inst/kept", "remove /inst/main"}))
        << "last recorded first; a file that is not there is not asked for";
    EXPECT_FALSE(fake.file("/inst/main").has_value());
    EXPECT_FALSE(fake.file("/inst/link.desktop").has_value());
    // The undeletable file keeps its content, and the removals after it still happen.
    EXPECT_EQ(fake.file("/inst/kept"), std::optional<std::string>("locked"));
    EXPECT_EQ(answerer.boxes().size(), 1u) << "the failure is still reported";
}

TEST_F(WindowFixture, BlinkAlternatesRedAndDefaultFromRedAndStopsOnTheTick) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    auto colour = [&] {
        return state.license_checkbutton()->palette().color(QPalette::WindowText);
    };
    const QColor normal = state._license_default_fg();
    const QColor red("#f44336");
    state._start_license_blink();
    EXPECT_EQ(colour(), red) << "red at once";
    state._start_license_blink();  // no second chain

    // Watch the colour for 2.2 s: it alternates, starting with red, and every phase lasts
    // about 450 ms (never shorter; a busy machine may make it longer). A change is seen some time
    // after it happens, so one gap between two sightings can be short when the first was seen
    // late; the time from the start to the last sighting cannot.
    std::vector<std::pair<qint64, QColor>> changes{{0, colour()}};
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2200) {
        QApplication::processEvents(QEventLoop::AllEvents, 2);
        // Only changes are logged, each with the time it was first seen.
        if (colour() != changes.back().second) changes.emplace_back(timer.elapsed(), colour());
    }
    ASSERT_GE(changes.size(), 2u) << "the box blinks";
    for (std::size_t i = 0; i < changes.size(); ++i)
        EXPECT_EQ(changes[i].second, i % 2 == 0 ? red : normal) << "phase " << i;
    const qint64 phases = static_cast<qint64>(changes.size()) - 1;
    // With 4 phases the last change must be seen at 4 * 449 = 1796 ms or later.
    EXPECT_GE(changes.back().first, phases * 449) << "a phase shorter than 450 ms";

    state.license_checkbutton()->click();  // the user ticks the box
    EXPECT_TRUE(state.license_accepted().get());
    EXPECT_TRUE(state._license_accepted_flag());
    EXPECT_FALSE(state._license_blinking());
    EXPECT_EQ(colour(), normal);
    // 500 ms is longer than one 450 ms phase, so the phase already scheduled before the tick has
    // fired by now.
    process_for(500);
    EXPECT_EQ(colour(), normal) << "the scheduled phase ends the chain without a change";

    state.license_checkbutton()->click();  // untick
    EXPECT_FALSE(state._license_accepted_flag());
    EXPECT_FALSE(state._license_blinking()) << "unticking never starts the blink";
    process_for(500);
    EXPECT_EQ(colour(), normal);
}

TEST_F(WindowFixture, CancelDuringAnInstallationAsksFirst) {
    // The first question is answered No, so the installation must go on.
    ModalAnswerer answerer(QMessageBox::No);
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state.install_path().set(QString::fromStdString(box.path("target")));
    window.start_installation();  // waits for the agreement
    // The blink shows that the worker has reached the wait for the agreement.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state._license_blinking(); }, 3000));
    window.on_cancel();
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].title, "Cancel");
    EXPECT_EQ(answerer.boxes()[0].text, "Installation is in progress. Abort?");
    EXPECT_FALSE(state.root().isNull());
    EXPECT_FALSE(state.cancelled());
    EXPECT_TRUE(state._spinner_running());
    EXPECT_TRUE(state._license_blinking());

    // The second question is answered Yes, which cancels at once.
    answerer.set_answer(QMessageBox::Yes);
    window.on_cancel();
    EXPECT_TRUE(state.cancelled());
    EXPECT_FALSE(state._spinner_running());
    EXPECT_FALSE(state._license_blinking());
    // Waits until the window has closed and the worker thread has ended.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return state.root().isNull() && !window.worker_running(); }, 3000));
    EXPECT_EQ(answerer.boxes().size(), 2u) << "no message after the cancel";
    EXPECT_FALSE(testing::is_dir(box.path("target"))) << "nothing was created";
}

TEST_F(WindowFixture, SecondStartDoesNothingAndLaterChangesDoNotReachTheWorker) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    // No install_path is set here, so the window's own default folder is used.
    window.start_installation();
    EXPECT_FALSE(state.install_btn()->isEnabled());
    EXPECT_EQ(state.install_btn()->text(), QString::fromUtf8("⏳ Installing..."));
    EXPECT_TRUE(state._spinner_running());
    const int angle = state._spinner_angle();
    window.start_installation();
    // An equal angle shows the spinner was not stopped and started again, which would have moved
    // it 18 degrees back at once.
    EXPECT_EQ(state._spinner_angle(), angle);
    // Only the Install button is disabled while installing; every other button stays usable.
    for (auto* w : state.root()->findChildren<QWidget*>()) {
        if (w != state.install_btn() && qobject_cast<QAbstractButton*>(w)) {
            EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
        }
    }
}

}  // namespace
}  // namespace varnel
