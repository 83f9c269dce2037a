// The installer window before an installation: the elevation gate, construction and
// hand-over from the splash, the starting state of the layout, closing and cancelling before
// Install, and choosing the folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "installer/sysops/testing/fake_platform.h"
#include "installer/ui/elevation_gate.h"
#include "installer/ui/installer_window.h"
#include "installer/ui/native_splash_adapter.h"
#include "installer/ui/screen_geometry.h"
#include "support/installer_window_fixture.h"
#include "support/installer_window_probe.h"
#include "support/modal_answerer.h"

namespace varnel {
namespace {

using testing::InstallerWindowProbe;
using testing::ModalAnswerer;
using testing::no_elevation;
using testing::ProbedWindow;
using testing::WindowFixture;

// Each row gives whether rights are required, what the admin query answers, and the arguments. The
// gate must fire only when rights are required, the query says no, and no argument equals
// "--elevated" exactly. The query must run once whenever rights are required and never otherwise.
// The last row shows that a changed case, a value suffix or a leading space does not count as the
// flag.
TEST(ElevationGate, DecidesInOrderAndAsksForRightsOnlyWhenRequired) {
    // require and admin feed the gate, fires is the verdict expected, and admin_queries is the
    // number of calls to the query that is expected.
    struct Case {
        bool require, admin;
        std::vector<std::string> args;
        bool fires;
        int admin_queries;
    } cases[] = {
        {false, false, {"/x/varnel"}, false, 0},
        {true, true, {"/x/varnel"}, false, 1},
        {true, true, {"/x/varnel", "--elevated"}, false, 1},
        {true, false, {"/x/varnel", "--elevated"}, false, 1},
        {true, false, {"--elevated"}, false, 1},
        {true, false, {"/x/varnel"}, true, 1},
        {true, false, {"/x/varnel", "--Elevated", "--elevated=1", " --elevated"}, true, 1},
    };
    for (const Case& c : cases) {
        int queries = 0;
        // The query is a lambda that counts its calls, so the test sees whether the gate asked for
        // rights at all and how often.
        const bool fires = elevation_gate_fires(
            c.require,
            [&] {
                ++queries;
                return c.admin;
            },
            c.args);
        // The streamed values name the failing row, since the rows carry no labels.
        EXPECT_EQ(fires, c.fires) << c.require << c.admin << c.args.size();
        EXPECT_EQ(queries, c.admin_queries);
    }
}

// Records what the window's constructor does with its splash.
class RecordingSplash : public Splash {
  public:
    // Names of the splash calls in the order the constructor made them, such as "spin 400".
    std::vector<std::string> calls;
    // Stays -1 until close runs; after that it holds the number of visible installer windows at
    // that moment.
    int windows_shown_at_close = -1;
    void pump() override { calls.push_back("pump"); }
    void spin(int min_ms) override { calls.push_back("spin " + std::to_string(min_ms)); }
    void close() override {
        calls.push_back("close");
        windows_shown_at_close = 0;
        // Counts the top-level widgets that are visible InstallerRoot windows; 0 shows the window
        // had not yet been shown when the splash closed.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<InstallerRoot*>(w) && w->isVisible()) ++windows_shown_at_close;
    }
};

// Without rights, the constructor closes the splash without pumping or spinning it. It starts one
// elevated copy with the platform's arguments plus "--elevated", and "b c" stays one element. It
// records exit code 0 and builds no window.
TEST(InstallerWindowGate, WithoutRightsTheSplashClosesAndAnElevatedCopyStarts) {
    testing::FakePlatform fake;
    fake.admin = false;
    fake.arguments = {"a", "b c"};
    ScopedPlatform scoped(fake);
    RecordingSplash splash;
    auto&& [window, state] = ProbedWindow(&splash);
    EXPECT_EQ(splash.calls, std::vector<std::string>{"close"});
    ASSERT_EQ(fake.elevated_starts.size(), 1u);
    EXPECT_EQ(fake.elevated_starts[0].arguments,
              (std::vector<std::string>{"a", "b c", "--elevated"}));
    EXPECT_EQ(fake.exit_codes, std::vector<int>{0});
    EXPECT_TRUE(state.root().isNull()) << "no window is built";
    window.run();  // returns at once
}

// Without a way to ask for rights, one box says why nothing happens, and the installer ends
// with 1 instead of silently.
TEST(InstallerWindowGate, WithoutAnElevationToolOneBoxSaysWhy) {
    // With neither rights nor a way to ask for them, no elevated copy starts, exactly one box
    // appears, and the recorded exit code is 1.
    testing::FakePlatform fake;
    fake.admin = false;
    fake.elevation_tool = false;
    ScopedPlatform scoped(fake);
    // Created before the window, so the box raised during construction is captured in boxes().
    ModalAnswerer answerer;
    RecordingSplash splash;
    auto&& [window, state] = ProbedWindow(&splash);
    EXPECT_EQ(splash.calls, std::vector<std::string>{"close"});
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].title, "Administrator rights needed");
    // Only the start of the text is fixed, so more text may follow "Nothing was installed.".
    EXPECT_TRUE(answerer.boxes()[0].text.startsWith(
        "Installing Qor Lumet needs administrator rights, and this system has no way to ask "
        "for them (pkexec is not installed).\n\nNothing was installed."))
        << answerer.boxes()[0].text.toStdString();
    EXPECT_TRUE(fake.elevated_starts.empty());
    EXPECT_EQ(fake.exit_codes, std::vector<int>{1});
    EXPECT_TRUE(state.root().isNull()) << "no window is built";
}

// With rights, the window is built and no elevated copy starts. With the requirement switched off,
// the window is built even though the fake would throw if asked, which shows the query is skipped.
TEST(InstallerWindowGate, RightsOrNoRequirementBuildTheWindow) {
    testing::FakePlatform fake;
    fake.admin = true;
    ScopedPlatform scoped(fake);
    // Built without a config argument; the fake reports rights, so the gate lets construction go
    // on.
    InstallerWindow with_rights;
    InstallerWindowProbe with_rights_state(with_rights);
    EXPECT_FALSE(with_rights_state.root().isNull());
    EXPECT_TRUE(fake.elevated_starts.empty());

    fake.admin = false;
    fake.admin_throws = true;  // would read as "no rights" if it were asked
    // no_elevation turns require_admin off, so the throwing admin query must never be called for
    // this construction to succeed.
    InstallerWindow not_required(nullptr, no_elevation());
    InstallerWindowProbe not_required_state(not_required);
    EXPECT_FALSE(not_required_state.root().isNull());
    EXPECT_TRUE(fake.elevated_starts.empty());
    EXPECT_TRUE(fake.exit_codes.empty());
}

// With a splash and no requirement, the constructor pumps the splash, spins it for at least 400 ms
// and closes it, and only then shows the window.
TEST_F(WindowFixture, ConstructionDrivesTheSplashAndShowsTheWindowAfterItCloses) {
    RecordingSplash splash;
    auto&& [window, state] = ProbedWindow(&splash, no_elevation());
    EXPECT_EQ(splash.calls, (std::vector<std::string>{"pump", "spin 400", "close"}));
    EXPECT_EQ(splash.windows_shown_at_close, 0) << "the window shows only after the splash";
    ASSERT_FALSE(state.root().isNull());
    EXPECT_TRUE(state.root()->isVisible());
}

// A packager's start-up image that notes whether the installer window was shown before it
// was closed.
class WatchedImage : public NativeSplashModule {
  public:
    // What is_alive reports; close clears it.
    bool alive = true;
    // Counts close calls, so a second close is caught.
    int closes = 0;
    // Stays -1 until close runs; after that it holds the number of installer windows visible at
    // that moment.
    int windows_shown_at_close = -1;
    bool is_alive() override { return alive; }
    void close() override {
        ++closes;
        alive = false;
        windows_shown_at_close = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<InstallerRoot*>(w) && w->isVisible()) ++windows_shown_at_close;
    }
};

// Wrapped in the adapter, a native image stays up for at least 400 ms of construction and is
// closed exactly once. The window must not be visible until after that close.
TEST_F(WindowFixture, NativeImageStaysAtLeast400MsAndIsClosedOnceBeforeTheWindowShows) {
    auto image = std::make_shared<WatchedImage>();
    NativeSplashAdapter adapter(image);
    // Started just before construction, so the elapsed time covers the whole constructor,
    // including the spin.
    QElapsedTimer timer;
    timer.start();
    auto&& [window, state] = ProbedWindow(&adapter, no_elevation());
    EXPECT_GE(timer.elapsed(), 400);
    EXPECT_EQ(image->closes, 1);
    EXPECT_EQ(image->windows_shown_at_close, 0);
    EXPECT_TRUE(state.root()->isVisible());
}

// Checks the waiting state: a fixed 650 by 600 size centred on the screen, the default folder
// under the sandbox, three group boxes in order, the tick defaults, an empty bar out of 100, the
// idle status, a stopped spinner at 0, and an enabled Install button.
TEST_F(WindowFixture, StartsWaitingWithTheDefaultsOfTheLayout) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    QWidget* root = state.root();
    EXPECT_EQ(root->windowTitle(), "Installing Qor Lumet v1.0.0");
    EXPECT_EQ(root->size(), QSize(650, 600));
    EXPECT_EQ(root->minimumSize(), QSize(650, 600));
    EXPECT_EQ(root->maximumSize(), QSize(650, 600)) << "not resizable";
    // centred_origin is given the window's own size, so the position must equal what the helper
    // computes for this screen.
    EXPECT_EQ(root->pos(), centred_origin(screen_size(), {650, 600}));

    // box is the fixture's sandbox; the default folder is its program-files path with the product
    // folder appended.
    const QString default_dir = QString::fromStdString(box.program_files() + "/Qor Lumet");
    EXPECT_EQ(state.install_path().get(), default_dir);
    EXPECT_EQ(root->findChild<QLineEdit*>()->text(), default_dir);

    QStringList groups;
    // The titles are compared as an ordered list, so the groups must be found in this order.
    for (auto* g : root->findChildren<QGroupBox*>()) groups << g->title();
    EXPECT_EQ(groups, QStringList({"Installation folder", "Options", "License Agreement"}));

    // A map keyed by text ignores the order of the check boxes and checks only each one's starting
    // state.
    std::map<QString, bool> ticks;
    for (auto* check : root->findChildren<QCheckBox*>()) ticks[check->text()] = check->isChecked();
    EXPECT_EQ(ticks,
              (std::map<QString, bool>{{"Create a desktop shortcut", true},
                                       {"Add a shortcut to the Start menu", true},
                                       {"Launch the program after installation", false},
                                       {"I accept the terms of the license agreement", false}}));
    EXPECT_FALSE(state.license_accepted().get());
    // The raw flag and the bound variable must both start unticked.
    EXPECT_FALSE(state._license_accepted_flag());

    EXPECT_EQ(state.progress_var().get(), 0);
    EXPECT_EQ(state.progress_bar()->value(), 0);
    EXPECT_EQ(state.progress_bar()->maximum(), 100);
    EXPECT_EQ(state.status_label()->text(), "Click \"Install\" to begin");
    EXPECT_EQ(state._spinner_angle(), 0);
    EXPECT_FALSE(state._spinner_running());
    EXPECT_EQ(state.spinner_canvas()->start_angle(), 0);
    EXPECT_EQ(state.spinner_canvas()->style().arc_colour, QColor("#2196F3"));
    EXPECT_EQ(state.spinner_canvas()->style().box, QRectF(4, 4, 36, 36));
    EXPECT_EQ(state.install_btn()->text(), QString::fromUtf8("🚀  Install"));
    EXPECT_TRUE(state.install_btn()->isEnabled());
    QStringList buttons;
    for (auto* b : root->findChildren<QPushButton*>()) buttons << b->text();
    EXPECT_TRUE(buttons.contains("Browse...") && buttons.contains("Cancel"));
    // The colour saved as the default must be the accept box's text colour as the window starts.
    EXPECT_EQ(state._license_default_fg(),
              state.license_checkbutton()->palette().color(QPalette::WindowText));

    // Setting the bound variable must reach the widget: 100 out of a maximum of 100 fills the bar.
    state.progress_var().set(100);
    EXPECT_EQ(state.progress_bar()->value(), 100) << "100 fills the bar";
}

// Before Install, a close request destroys the window and raises no question box.
TEST_F(WindowFixture, CloseRequestBeforeInstallDestroysTheWindowWithoutAQuestion) {
    ModalAnswerer answerer;
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    // A QPointer clears itself when its widget is destroyed, so it can be watched independently of
    // the probe's handle.
    QPointer<QWidget> root = state.root().data();
    state.root()->close();
    // Destruction may come on a later turn of the event loop, so the test polls for up to 3 s
    // instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return root.isNull(); }, 3000));
    EXPECT_TRUE(answerer.boxes().empty());
    window.run();  // the window is gone: returns at once
}

// Before Install, Cancel ends the loop that run blocks in, leaves no window and raises no box.
TEST_F(WindowFixture, CancelButtonBeforeInstallEndsTheEventLoop) {
    ModalAnswerer answerer;
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    QPushButton* cancel = nullptr;
    for (auto* b : state.root()->findChildren<QPushButton*>())
        if (b->text() == "Cancel") cancel = b;
    ASSERT_NE(cancel, nullptr);
    // The click is scheduled so that it fires inside the event loop that run starts below, not
    // before it.
    QTimer::singleShot(50, cancel, &QPushButton::click);
    // A guard ends a loop that the click failed to end, and the test then fails; no duration is
    // asserted, so a busy machine cannot fail it.
    bool guard_fired = false;
    QTimer::singleShot(60000, [&] {
        guard_fired = true;
        // Deleting the root is how the guard ends a stuck loop; guard_fired then fails the test.
        delete state.root().data();
    });
    // Blocks until the loop ends, either by the click or by the guard.
    window.run();
    EXPECT_FALSE(guard_fired) << "the Cancel button did not end the event loop";
    EXPECT_TRUE(state.root().isNull());
    EXPECT_TRUE(answerer.boxes().empty());
}

// Cancelling the folder dialog keeps the path; accepting it with a directory replaces both the
// bound path and the entry's text.
TEST_F(WindowFixture, BrowseReplacesTheFolderOnlyWhenOneIsChosen) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    const QString before = state.install_path().get();
    QString seen_title;
    // browse_folder opens a modal dialog with its own loop, so the answer is scheduled beforehand
    // and runs inside that loop, finding the dialog as the active modal widget.
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // If no file dialog is active, the lambda does nothing, seen_title stays empty and the
        // title check fails instead of the test crashing.
        if (!dialog) return;
        seen_title = dialog->windowTitle();
        // Rejecting stands for the user cancelling, so the path must stay as it was.
        dialog->reject();
    });
    window.browse_folder();
    EXPECT_EQ(seen_title, "Select installation folder");
    EXPECT_EQ(state.install_path().get(), before);

    box.mkdir("chosen");
    const QString chosen = QString::fromStdString(box.path("chosen"));
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // The directory is set first, so accepting takes it as the chosen folder.
        dialog->setDirectory(chosen);
        static_cast<QDialog*>(dialog)->accept();
    });
    window.browse_folder();
    // Comparing std::string values lets a mismatch print as readable text.
    EXPECT_EQ(state.install_path().get().toStdString(), chosen.toStdString());
    EXPECT_EQ(state.root()->findChild<QLineEdit*>()->text().toStdString(), chosen.toStdString());
}

}  // namespace
}  // namespace varnel
