// The installation worker ending, by success or failure, while the Cancel question or the
// folder chooser of the window is still open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "support/worker_fixture.h"

namespace varnel {
namespace {
using testing::is_file;
using testing::no_elevation;
using testing::ProbedWindow;
using testing::WorkerFixture;

// The installation ends while a box or chooser of the window still runs its own loop: the
// window closes them and goes only once they have returned, since freeing them under their
// own loops would crash.
TEST_F(WorkerFixture, InstallationEndingUnderAnOpenCancelQuestionClosesCleanly) {
    answerer.leave_open = [](const QMessageBox& b) { return b.windowTitle() == "Cancel"; };
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state.license_checkbutton()->click();
    window.start_installation();
    window.on_cancel();  // returns once the question is closed
    const auto boxes = answerer.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Cancel");
    EXPECT_EQ(boxes[1].title, "Done");
    EXPECT_FALSE(state.cancelled()) << "the question was never answered";
    window.run();
    EXPECT_TRUE(state.root().isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.worker_running(); }, 10000));
    EXPECT_TRUE(is_file(target() + "/main"));
}

TEST_F(WorkerFixture, FailureUnderAnOpenCancelQuestionClosesCleanly) {
    box.write("blocked", "a file where a folder should be");
    answerer.leave_open = [](const QMessageBox& b) { return b.windowTitle() == "Cancel"; };
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state.install_path().set(QString::fromStdString(box.path("blocked/Qor Lumet")));
    state.license_checkbutton()->click();
    window.start_installation();
    window.on_cancel();
    const auto boxes = answerer.boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].title, "Cancel");
    EXPECT_TRUE(boxes[1].text.startsWith("Could not create folder:"));
    EXPECT_EQ(boxes[2].text, "Could not create the folder.");
    window.run();
    EXPECT_TRUE(state.root().isNull());
}

TEST_F(WorkerFixture, InstallationEndingUnderAnOpenFolderChooserClosesCleanly) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state.license_checkbutton()->click();
    const QString before = state.install_path().get();
    bool chooser_seen = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        chooser_seen |= qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr;
    });
    probe.start(1);
    window.start_installation();
    window.browse_folder();  // left open; returns once the window closes it
    EXPECT_TRUE(chooser_seen);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].title, "Done");
    EXPECT_EQ(state.install_path().get(), before) << "a closed chooser chooses nothing";
    window.run();
    EXPECT_TRUE(state.root().isNull());
}

}  // namespace
}  // namespace varnel
