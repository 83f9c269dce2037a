// The Qt bridge: the error box of ensure_directory, shown on the GUI thread while a worker
// waits, and the installer icon on windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <thread>

#include "installer/sysops/gui/sysops_gui.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/testing/fake_platform.h"
#include "posix_test_support.h"

namespace varnel::testing {
namespace {

// Closes every message box that appears, remembering what it showed and whether the worker
// had finished at that moment.
class BoxCloser {
  public:
    explicit BoxCloser(const std::atomic<bool>* worker_done = nullptr) : worker_done_(worker_done) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            titles.push_back(box->windowTitle().toStdString());
            texts.push_back(box->text().toStdString());
            icons.push_back(box->icon());
            worker_done_while_shown.push_back(worker_done_ != nullptr && worker_done_->load());
            on_gui_thread.push_back(box->thread() == QApplication::instance()->thread());
            box->done(QMessageBox::Ok);
        });
        timer_.start(20);
    }
    std::vector<std::string> titles, texts;
    std::vector<QMessageBox::Icon> icons;
    std::vector<bool> worker_done_while_shown, on_gui_thread;

  private:
    const std::atomic<bool>* worker_done_;
    QTimer timer_;
};

class GuiBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake.mkdir_failures["C:\\Program Files\\Qor Lumet"] = "Access is denied.";
        install_message_box_error_reporter();
    }
    void TearDown() override { set_error_reporter({}); }
    FakePlatform fake;
    ScopedPlatform scoped{fake};
    const std::string expected_text =
        "Could not create folder:\nC:\\Program Files\\Qor Lumet\n\nAccess is denied.";
};

TEST_F(GuiBridgeTest, WorkerWaitsWhileTheGuiThreadShowsTheBox) {
    std::atomic<bool> done{false};
    std::atomic<bool> result{true};
    BoxCloser closer(&done);
    std::thread worker([&] {
        result = ensure_directory("C:\\Program Files\\Qor Lumet");
        done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 10000);
    worker.join();
    ASSERT_TRUE(finished);

    EXPECT_FALSE(result);
    ASSERT_EQ(closer.titles.size(), 1u);
    EXPECT_EQ(closer.titles[0], "Error");
    EXPECT_EQ(closer.texts[0], expected_text);
    EXPECT_EQ(closer.icons[0], QMessageBox::Critical);
    EXPECT_TRUE(closer.on_gui_thread[0]);
    EXPECT_FALSE(closer.worker_done_while_shown[0]);  // the worker waited for the box
}

TEST_F(GuiBridgeTest, OnTheGuiThreadTheBoxIsShownDirectly) {
    BoxCloser closer;
    EXPECT_FALSE(ensure_directory("C:\\Program Files\\Qor Lumet"));
    ASSERT_EQ(closer.texts.size(), 1u);
    EXPECT_EQ(closer.texts[0], expected_text);
    // Success shows nothing.
    EXPECT_TRUE(ensure_directory("C:\\Program Files\\Other"));
    EXPECT_EQ(closer.texts.size(), 1u);
}

TEST(ApplyIconTest, WritesTheFileOnceAndGivesEveryWindowTheIcon) {
    TempDir tmp;
    EnvGuard env;
    env.set("TEMP", tmp.path());
    reset_installer_icon_path();
    const std::string file = tmp / ".Qor Lumet_setup_icon.ico";

    QWidget splash, window;
    _apply_icon(&splash);
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    const auto sizes = splash.windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(256, 256)));
    // The default for windows without an icon of their own.
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_FALSE(QWidget().windowIcon().availableSizes().isEmpty());

    // Once written, the file is not written again, even when it has gone.
    std::filesystem::remove(file);
    EXPECT_NO_THROW(_apply_icon(&window));
    EXPECT_FALSE(std::filesystem::exists(file));
    _apply_icon(nullptr);
    reset_installer_icon_path();
}

}  // namespace
}  // namespace varnel::testing
