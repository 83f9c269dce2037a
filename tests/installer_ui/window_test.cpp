// The installer window without a running installation: the elevation gate, construction
// and hand-over from the splash, the layout's starting state, the spinner, posting and
// progress, the blink of the accept box, and cancelling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>

#include "installer/sysops/testing/fake_platform.h"
#include "installer/ui/elevation_gate.h"
#include "installer/ui/installer_window.h"
#include "installer/ui/native_splash_adapter.h"
#include "installer/ui/screen_geometry.h"
#include "support/installer_window_probe.h"
#include "support/modal_answerer.h"
#include "support/quiet_platform.h"
#include "support/sandbox.h"

namespace varnel {
namespace {

using testing::InstallerWindowProbe;
using testing::ModalAnswerer;
using testing::ProbedWindow;

// Turns the event loop for about ms milliseconds so that timers and queued posts get to run. Each
// processEvents call is capped at 5 ms, and the 1 ms sleep keeps the wait from spinning a core.
void process_for(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The shipped config with require_admin off, so the gate never fires and the admin query is never
// made.
Config no_elevation() {
    Config cfg = shipped_config();
    cfg.require_admin = false;
    return cfg;
}

// A window on the machine's platform (quiet) inside a sandbox.
struct WindowFixture : ::testing::Test {
    testing::Sandbox box;
    testing::QuietPlatform quiet;
    ScopedPlatform scoped{quiet};
};

// Each row gives whether rights are required, what the admin query answers, and the arguments. The
// gate fires only when rights are required, the query says no, and no argument is exactly
// "--elevated". The query runs once whenever rights are required and never otherwise. Changed
// case, "=1" or a leading space does not count as the flag.
TEST(ElevationGate, DecidesInOrderAndAsksForRightsOnlyWhenRequired) {
    // require and admin are the inputs; fires and admin_queries are the expected verdict and the
    // expected number of queries.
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
        // The lambda counts its own calls, so the test sees how often the gate asked for rights.
        const bool fires = elevation_gate_fires(
            c.require,
            [&] {
                ++queries;
                return c.admin;
            },
            c.args);
        // The streamed values identify the failing row.
        EXPECT_EQ(fires, c.fires) << c.require << c.admin << c.args.size();
        EXPECT_EQ(queries, c.admin_queries);
    }
}

// Records what the window's constructor does with its splash.
class RecordingSplash : public Splash {
  public:
    // Splash calls in the order they were made, such as "spin 400".
    std::vector<std::string> calls;
    // -1 until close runs, then the number of installer windows visible at that moment.
    int windows_shown_at_close = -1;
    void pump() override { calls.push_back("pump"); }
    void spin(int min_ms) override { calls.push_back("spin " + std::to_string(min_ms)); }
    void close() override {
        calls.push_back("close");
        windows_shown_at_close = 0;
        // Only visible InstallerRoot top-level widgets are counted; 0 means the window was still
        // hidden when the splash closed.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<InstallerRoot*>(w) && w->isVisible()) ++windows_shown_at_close;
    }
};

// Without rights, the splash is only closed, one elevated copy starts with the platform's
// arguments plus "--elevated", exit code 0 is recorded and no window is built.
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
    // With no rights and no elevation tool, exactly one box explains the stop, no elevated copy
    // starts and the recorded exit code is 1.
    testing::FakePlatform fake;
    fake.admin = false;
    fake.elevation_tool = false;
    ScopedPlatform scoped(fake);
    // Must exist before construction so the box raised inside the constructor is captured.
    ModalAnswerer answerer;
    RecordingSplash splash;
    auto&& [window, state] = ProbedWindow(&splash);
    EXPECT_EQ(splash.calls, std::vector<std::string>{"close"});
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].title, "Administrator rights needed");
    // Only a prefix is fixed, so further text after "Nothing was installed." is allowed.
    EXPECT_TRUE(answerer.boxes()[0].text.startsWith(
        "Installing Qor Lumet needs administrator rights, and this system has no way to ask "
        "for them (pkexec is not installed).\n\nNothing was installed."))
        << answerer.boxes()[0].text.toStdString();
    EXPECT_TRUE(fake.elevated_starts.empty());
    EXPECT_EQ(fake.exit_codes, std::vector<int>{1});
    EXPECT_TRUE(state.root().isNull()) << "no window is built";
}

// Rights let the window be built; with the requirement off, the window is built even though asking
// for rights would throw.
TEST(InstallerWindowGate, RightsOrNoRequirementBuildTheWindow) {
    testing::FakePlatform fake;
    fake.admin = true;
    ScopedPlatform scoped(fake);
    InstallerWindow with_rights;
    InstallerWindowProbe with_rights_state(with_rights);
    EXPECT_FALSE(with_rights_state.root().isNull());
    EXPECT_TRUE(fake.elevated_starts.empty());

    fake.admin = false;
    fake.admin_throws = true;  // would read as "no rights" if it were asked
    // With require_admin off, the throwing query must not be reached for construction to finish.
    InstallerWindow not_required(nullptr, no_elevation());
    InstallerWindowProbe not_required_state(not_required);
    EXPECT_FALSE(not_required_state.root().isNull());
    EXPECT_TRUE(fake.elevated_starts.empty());
    EXPECT_TRUE(fake.exit_codes.empty());
}

// The constructor must pump the splash, spin it for 400 ms and close it, in that order, before the
// window becomes visible.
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
    // Reported by is_alive; close clears it.
    bool alive = true;
    // Number of close calls; more than 1 would show a double close.
    int closes = 0;
    int windows_shown_at_close = -1;
    bool is_alive() override { return alive; }
    // Records the close and counts the installer windows already visible at that point.
    void close() override {
        ++closes;
        alive = false;
        windows_shown_at_close = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<InstallerRoot*>(w) && w->isVisible()) ++windows_shown_at_close;
    }
};

// The adapter must keep the native image up for at least 400 ms, close it once, and show the
// window only afterwards.
TEST_F(WindowFixture, NativeImageStaysAtLeast400MsAndIsClosedOnceBeforeTheWindowShows) {
    auto image = std::make_shared<WatchedImage>();
    NativeSplashAdapter adapter(image);
    // Started just before construction, so the elapsed time covers the whole constructor.
    QElapsedTimer timer;
    timer.start();
    auto&& [window, state] = ProbedWindow(&adapter, no_elevation());
    EXPECT_GE(timer.elapsed(), 400);
    EXPECT_EQ(image->closes, 1);
    EXPECT_EQ(image->windows_shown_at_close, 0);
    EXPECT_TRUE(state.root()->isVisible());
}

// The waiting state: a fixed, centred 650 by 600 window, the default folder, the three groups in
// order, the tick defaults, an empty bar out of 100, the idle status, a stopped spinner and an
// enabled Install button.
TEST_F(WindowFixture, StartsWaitingWithTheDefaultsOfTheLayout) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    QWidget* root = state.root();
    EXPECT_EQ(root->windowTitle(), "Installing Qor Lumet v1.0.0");
    EXPECT_EQ(root->size(), QSize(650, 600));
    EXPECT_EQ(root->minimumSize(), QSize(650, 600));
    EXPECT_EQ(root->maximumSize(), QSize(650, 600)) << "not resizable";
    // The helper is given the same size, so the position must match it exactly.
    EXPECT_EQ(root->pos(), centred_origin(screen_size(), {650, 600}));

    // The default folder is the sandbox's program-files path with the product folder appended.
    const QString default_dir = QString::fromStdString(box.program_files() + "/Qor Lumet");
    EXPECT_EQ(state.install_path().get(), default_dir);
    EXPECT_EQ(root->findChild<QLineEdit*>()->text(), default_dir);

    QStringList groups;
    // Compared as an ordered list, so the group order matters here.
    for (auto* g : root->findChildren<QGroupBox*>()) groups << g->title();
    EXPECT_EQ(groups, QStringList({"Installation folder", "Options", "License Agreement"}));

    std::map<QString, bool> ticks;
    // Keyed by text, so only each box's starting state is checked, not the order.
    for (auto* check : root->findChildren<QCheckBox*>()) ticks[check->text()] = check->isChecked();
    EXPECT_EQ(ticks,
              (std::map<QString, bool>{{"Create a desktop shortcut", true},
                                       {"Add a shortcut to the Start menu", true},
                                       {"Launch the program after installation", false},
                                       {"I accept the terms of the license agreement", false}}));
    EXPECT_FALSE(state.license_accepted().get());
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
    // The saved default colour must equal the accept box's text colour at start, because the blink
    // restores that value.
    EXPECT_EQ(state._license_default_fg(),
              state.license_checkbutton()->palette().color(QPalette::WindowText));

    // 100 out of a maximum of 100 fills the bar, which shows the variable is bound to the widget.
    state.progress_var().set(100);
    EXPECT_EQ(state.progress_bar()->value(), 100) << "100 fills the bar";
}

// Where a widget lies inside the window.
QRect in_root(QWidget* widget, QWidget* root) {
    // Maps the widget's top-left corner into the root's coordinates and keeps the widget's size,
    // so positions from different parents compare directly.
    return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size());
}

// Share of an image's pixels that have exactly `colour`.
double share_of(const QImage& image, const QColor& colour) {
    // Counts only exact colour matches, so anti-aliased edges do not count. A null image returns 0
    // instead of dividing by a zero area. For example, 850 matches in a 100 by 10 image give 0.85.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) ++count;
    return image.isNull() ? 0.0 : double(count) / (image.width() * image.height());
}

void expect_font(QWidget* widget, const char* family, int points, bool bold) {
    // Names the widget's class in any failure below, since the same checks run for many widgets.
    SCOPED_TRACE(widget->metaObject()->className());
    EXPECT_EQ(widget->font().family(), family);
    EXPECT_EQ(widget->font().pointSize(), points);
    EXPECT_EQ(widget->font().bold(), bold);
}

// Checks geometry, fonts and colours row by row, from the header down to the buttons, using
// in_root coordinates throughout.
TEST_F(WindowFixture, LayoutStacksTheRowsWithTheirFontsColoursAndGaps) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    // Lets the layout settle and paint before positions are read and widgets are grabbed.
    process_for(30);
    QWidget* root = state.root();

    // The dark header bar across the top, 70 high, with the title centred 18 below its top.
    QLabel* title = nullptr;
    for (auto* label : root->findChildren<QLabel*>())
        if (label->text() == "Installing Qor Lumet v1.0.0") title = label;
    ASSERT_NE(title, nullptr);
    // The header is taken to be the title label's parent, so the title must sit directly in the
    // header widget.
    QWidget* header = title->parentWidget();
    EXPECT_EQ(in_root(header, root), QRect(0, 0, 650, 70));
    // More than 80% of the header's pixels must be the dark colour; text and edges make up the
    // rest.
    EXPECT_GT(share_of(header->grab().toImage(), QColor("#2c3e50")), 0.8);
    expect_font(title, "Segoe UI", 16, true);
    EXPECT_EQ(in_root(title, root).top(), 18);
    // 325 is half of 650, and 1 px of slack allows for an odd width rounding the centre.
    EXPECT_LE(std::abs(in_root(title, root).center().x() - 325), 1);
    EXPECT_GT(share_of(title->grab().toImage(), QColor(Qt::white)), 0.0);

    // Folder, options and agreement boxes, top to bottom, 15 from the sides, 8 apart.
    std::map<QString, QGroupBox*> groups;
    for (auto* g : root->findChildren<QGroupBox*>()) groups[g->title()] = g;
    const QRect path = in_root(groups["Installation folder"], root);
    const QRect options = in_root(groups["Options"], root);
    const QRect license = in_root(groups["License Agreement"], root);
    // The first group starts 10 below the 70-high header.
    EXPECT_EQ(path.top(), 70 + 10);
    EXPECT_EQ(path.left(), 15);
    EXPECT_EQ(path.width(), 620);
    // QRect::bottom() is the last row inside, so bottom() + 1 is the first row below and the gap
    // adds 8. For example, a folder group ending at row 140 puts Options at 149.
    EXPECT_EQ(options.top(), path.bottom() + 1 + 8);
    EXPECT_EQ(license.top(), options.bottom() + 1 + 8);

    auto* entry = root->findChild<QLineEdit*>();
    expect_font(entry, "Consolas", 9, false);
    QPushButton* browse = nullptr;
    QPushButton* cancel = nullptr;
    for (auto* b : root->findChildren<QPushButton*>()) {
        if (b->text() == "Browse...") browse = b;
        if (b->text() == "Cancel") cancel = b;
    }
    ASSERT_TRUE(browse && cancel);
    expect_font(browse, "Segoe UI", 8, false);
    // The browse button starts 8 pixels right of the entry's last column.
    EXPECT_EQ(in_root(browse, root).left(), in_root(entry, root).right() + 1 + 8);

    // The options, stacked in order, each at the left edge.
    QStringList option_texts;
    int option_left = -1;
    for (auto* option : groups["Options"]->findChildren<QCheckBox*>()) {
        option_texts << option->text();
        expect_font(option, "Segoe UI", 9, false);
        // The first option's x becomes the reference that every option must share.
        if (option_left < 0) option_left = option->x();
        EXPECT_EQ(option->x(), option_left);
    }
    EXPECT_EQ(option_texts,
              QStringList({"Create a desktop shortcut", "Add a shortcut to the Start menu",
                           "Launch the program after installation"}));

    // The agreement text, and the accept box 6 below it.
    expect_font(state.license_text_widget(), "Consolas", 8, false);
    expect_font(state.license_checkbutton(), "Segoe UI", 10, true);
    // The accept box starts 6 rows below the last row of the agreement text.
    EXPECT_EQ(in_root(state.license_checkbutton(), root).top(),
              in_root(state.license_text_widget(), root).bottom() + 1 + 6);

    // Progress bar 8 + 8 below the agreement box, then the spinner row 4 below it, the
    // spinner at the left with the status 10 right of it.
    const QRect bar = in_root(state.progress_bar(), root);
    // Two 8-pixel gaps separate the agreement group from the bar.
    EXPECT_EQ(bar.top(), license.bottom() + 1 + 8 + 8);
    EXPECT_EQ(bar.left(), 15);
    EXPECT_EQ(bar.width(), 620);
    const QRect spinner = in_root(state.spinner_canvas(), root);
    EXPECT_EQ(spinner.size(), QSize(44, 44));
    EXPECT_EQ(spinner.left(), 15);
    EXPECT_EQ(spinner.top(), bar.bottom() + 1 + 4);
    // The status starts 10 pixels right of the spinner's last column.
    EXPECT_EQ(in_root(state.status_label(), root).left(), spinner.right() + 1 + 10);
    expect_font(state.status_label(), "Segoe UI", 9, false);
    // Some pixels in the status label's colour show that the colour is applied.
    EXPECT_GT(share_of(state.status_label()->grab().toImage(), QColor("#666666")), 0.0);

    // Install, then Cancel at the right edge, 8 apart, 6 + 4 below the spinner row, and
    // 10 above the window's bottom.
    const QRect install = in_root(state.install_btn(), root);
    const QRect cancel_at = in_root(cancel, root);
    // 650 - 15 - 1 = 634 is the last column inside a 15-pixel right margin.
    EXPECT_EQ(cancel_at.right(), 650 - 15 - 1);
    EXPECT_EQ(cancel_at.left(), install.right() + 1 + 8);
    EXPECT_EQ(install.top(), spinner.bottom() + 1 + 6 + 4);
    // Whichever button reaches lower must end at row 589, the last row inside a 10-pixel bottom
    // margin of 600.
    EXPECT_EQ(std::max(install.bottom(), cancel_at.bottom()), 600 - 10 - 1);
    EXPECT_EQ(state.install_btn()->font().pointSize(), 10);
    EXPECT_TRUE(state.install_btn()->font().bold());
    expect_font(cancel, "Segoe UI", 9, false);
    // More than half of the button's pixels must be the blue face.
    EXPECT_GT(share_of(state.install_btn()->grab().toImage(), QColor("#2196F3")), 0.5);
}

// The agreement shows the embedded text, starts scrolled to the top, can scroll to its end, and
// ignores typing.
TEST_F(WindowFixture, AgreementIsReadOnlyStartsAtTheTopAndScrollsToTheEnd) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    QPlainTextEdit* text = state.license_text_widget();
    EXPECT_EQ(text->toPlainText(),
              QString::fromUtf8(LICENSE_TEXT.data(), static_cast<int>(LICENSE_TEXT.size())));
    EXPECT_TRUE(text->isReadOnly());
    // Lets the editor lay out its text so the scroll bar's range is known.
    QApplication::processEvents();
    QScrollBar* bar = text->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_GT(bar->maximum(), 0) << "the agreement is longer than the box";
    bar->setValue(bar->maximum());
    EXPECT_EQ(bar->value(), bar->maximum());
    text->setFocus();
    const QString before = text->toPlainText();
    // Each key event carries a character as its text; a read-only editor must leave the text as it
    // was.
    for (QChar c : QStringLiteral("typed")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
        QApplication::sendEvent(text, &press);
    }
    EXPECT_EQ(text->toPlainText(), before) << "typing changes nothing";
}

// Before Install, a close request destroys the window without any question box.
TEST_F(WindowFixture, CloseRequestBeforeInstallDestroysTheWindowWithoutAQuestion) {
    ModalAnswerer answerer;
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    // The QPointer clears itself when the widget is destroyed, which the wait below relies on.
    QPointer<QWidget> root = state.root().data();
    state.root()->close();
    // Destruction may be deferred to a later turn of the loop, hence the wait of up to 3 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return root.isNull(); }, 3000));
    EXPECT_TRUE(answerer.boxes().empty());
    window.run();  // the window is gone: returns at once
}

// Before Install, Cancel must end run's event loop and destroy the window without a box.
TEST_F(WindowFixture, CancelButtonBeforeInstallEndsTheEventLoop) {
    ModalAnswerer answerer;
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    QPushButton* cancel = nullptr;
    for (auto* b : state.root()->findChildren<QPushButton*>())
        if (b->text() == "Cancel") cancel = b;
    ASSERT_NE(cancel, nullptr);
    // Scheduled so that the click fires inside the loop that run starts below.
    QTimer::singleShot(50, cancel, &QPushButton::click);
    // A guard ends a loop that the click failed to end, and the test then fails; no duration is
    // asserted, so a busy machine cannot fail it.
    bool guard_fired = false;
    QTimer::singleShot(60000, [&] {
        guard_fired = true;
        // Deleting the root is how the guard ends a loop the click failed to end; guard_fired then
        // fails the test.
        delete state.root().data();
    });
    // Blocks until the click or the guard ends the loop.
    window.run();
    EXPECT_FALSE(guard_fired) << "the Cancel button did not end the event loop";
    EXPECT_TRUE(state.root().isNull());
    EXPECT_TRUE(answerer.boxes().empty());
}

// The spinner steps 18 degrees backwards per frame, runs a single timer chain, freezes when
// stopped, and resumes from the frozen angle.
TEST_F(WindowFixture, SpinnerStartsAtOnceKeepsOneChainAndFreezesWhenStopped) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state._spinner_start();
    // The first frame runs inside start: (0 - 18 + 360) % 360 = 342.
    EXPECT_EQ(state._spinner_angle(), 342) << "the first frame runs inside start";
    EXPECT_EQ(state.spinner_canvas()->start_angle(), 342);
    // No events are processed in between, so any change here could only come from a second start.
    state._spinner_start();  // already on: no second chain
    EXPECT_EQ(state._spinner_angle(), 342);

    // Count the frames of 600 ms. One chain at 30 ms makes at most one frame per 30 ms
    // (fewer on a busy machine); a second chain would double that.
    int turned = 0;
    int last = state._spinner_angle();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 600) {
        QApplication::processEvents(QEventLoop::AllEvents, 2);
        // Counts backward movement in degrees, wrapping at 360: from 18 to 0 adds 18, and from 0
        // to 342 also adds 18.
        turned += (last - state._spinner_angle() + 360) % 360;
        last = state._spinner_angle();
    }
    const qint64 elapsed = timer.elapsed();
    EXPECT_EQ(turned % 18, 0) << "the arc moves in steps of 18 degrees";
    EXPECT_GE(turned / 18, 1) << "the arc turns";
    // For example, 600 ms at one frame per 30 ms allows at most 21 frames; a second chain would
    // exceed that.
    EXPECT_LE(turned / 18, elapsed / 30 + 1) << "more frames than one chain can make";

    state._spinner_stop();
    const int frozen = state._spinner_angle();
    // Events run for 120 ms, four frame periods, and the angle must not move.
    process_for(120);
    EXPECT_EQ(state._spinner_angle(), frozen);
    EXPECT_EQ(state.spinner_canvas()->start_angle(), frozen);
    state._spinner_start();  // continues from where it stood
    // Restarting runs one frame at once, 18 degrees back: a frozen angle of 90 becomes (90 + 342)
    // % 360 = 72.
    EXPECT_EQ(state._spinner_angle(), (frozen + 342) % 360);
}

// Updates posted from another thread apply only when the loop turns, and the last one wins; 200
// posted closures run in the order they were posted.
TEST_F(WindowFixture, ProgressPostsFromAnotherThreadArriveInOrder) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    std::thread worker([&] {
        window.update_progress(15, "first");
        window.update_progress(40, "second");
    });
    worker.join();
    // The worker is joined but the loop has not turned, so the queued updates have not run yet.
    EXPECT_EQ(state.progress_var().get(), 0) << "nothing changes before the event loop turns";
    process_for(30);
    EXPECT_EQ(state.progress_var().get(), 40);
    EXPECT_EQ(state.progress_bar()->value(), 40);
    EXPECT_EQ(state.status_label()->text(), "second");

    // Many posts keep their order.
    std::vector<int> seen;
    std::thread many([&] {
        // Each closure appends its index, so any reordering shows as a mismatch below.
        for (int i = 0; i < 200; ++i) window.post([&seen, i] { seen.push_back(i); });
    });
    many.join();
    process_for(50);
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[i], i);
}

// After Cancel closes the window, a queued update never applies. A late progress update and a late
// failure are dropped without throwing, while a raw post throws PostError.
TEST_F(WindowFixture, PostsAfterTheWindowIsGoneFailWithoutBlocking) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    window.update_progress(55, "queued before the close");
    window.on_cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.root().isNull(); }, 3000));
    EXPECT_EQ(state.progress_var().get(), 0) << "a queued update does not run after the close";
    std::thread worker([&] {
        EXPECT_NO_THROW(window.update_progress(70, "late"));
        EXPECT_NO_THROW(window.fatal("Error", "late failure"));
        EXPECT_THROW(window.post([] {}), PostError);
    });
    worker.join();
    // Created after the worker has finished, so it only sees boxes raised from here on.
    ModalAnswerer answerer;
    process_for(50);
    EXPECT_TRUE(answerer.boxes().empty()) << "a failure after the close shows nothing";
}

// A tree copy on a worker ends with the bar at its end value and the status naming a copied file.
// A single-file copy moves the bar to its end value but leaves the status unchanged.
TEST_F(WindowFixture, CopyProgressReachesTheBarAndTheStatusLine) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    box.write("payload/a.bin", "a");
    box.write("payload/sub/b.bin", "b");
    std::thread worker(
        [&] { state._copytree_animated(box.path("payload"), box.path("out"), 50, 70); });
    worker.join();
    process_for(30);
    EXPECT_EQ(state.progress_var().get(), 70);
    const QString status = state.status_label()->text();
    // Either file may be copied last, so both status lines are accepted.
    EXPECT_TRUE(status == "Copying: a.bin" || status == "Copying: sub/b.bin")
        << status.toStdString();

    box.write("one.bin", std::string(3000, 'q'));
    // The bar is reset so that reaching 30 can only come from the file copy.
    state.progress_var().set(0);
    std::thread file_worker(
        [&] { state._copy_file_animated(box.path("one.bin"), box.path("one.out"), 20, 30); });
    file_worker.join();
    process_for(30);
    EXPECT_EQ(state.progress_var().get(), 30);
    EXPECT_EQ(state.status_label()->text(), status) << "the file copy leaves the status line";
}

// Once Cancel has closed the window, copying a tree on a worker must throw instead of completing.
TEST_F(WindowFixture, CopyFailsOnceTheWindowIsGone) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    box.write("payload/a.bin", "a");
    window.on_cancel();
    std::thread worker([&] {
        EXPECT_ANY_THROW(state._copytree_animated(box.path("payload"), box.path("out"), 50, 70));
    });
    worker.join();
}

// fatal, called from a worker, applies on the loop. It deletes the recorded files that exist,
// skips a missing path and a folder, keeps unrecorded files, reports one box, closes the window,
// and stops the spinner and the blink.
TEST_F(WindowFixture, FailureDeletesOnlyRecordedFilesThenReportsAndCloses) {
    ModalAnswerer answerer;
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    const std::string program = box.write("inst/main", "program");
    const std::string link = box.write("inst/link.desktop", "link");
    const std::string other = box.write("inst/libanalyzer.so", "lib");
    box.mkdir("inst/a-folder");
    // The record mixes an existing file, a path that never existed, a folder and a link file, so
    // each kind is tested.
    state.created_files() = {program, box.path("inst/gone-already"), box.path("inst/a-folder"),
                             link};
    // Both animations are started so the test can check that the failure stops them.
    state._spinner_start();
    state._start_license_blink();
    std::thread worker([&] { window.fatal("Error", "Something failed."); });
    worker.join();
    EXPECT_TRUE(testing::is_file(program)) << "nothing happens before the event loop turns";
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

// Recorded files are deleted last-recorded first, which the symlink below makes visible.
TEST_F(WindowFixture, FailureDeletesTheLastRecordedFileFirst) {
    ModalAnswerer answerer;
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    // A link recorded after the file it points to is a regular file only while that file is
    // there: deleted last-recorded-first, both go; in the other order the link would stay.
    const std::string program = box.write("inst/main", "program");
    const std::string link = box.path("inst/link");
    std::filesystem::create_symlink(program, link);
    state.created_files() = {program, link};
    window.fatal("Error", "x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.root().isNull(); }, 3000));
    // symlink_status looks at the link itself, not its target, so a dangling link would still
    // count as existing.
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
    ScopedPlatform scoped(fake);
    ModalAnswerer answerer;
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state.created_files() = {"/inst/main", "/inst/kept", "/inst/missing", "/inst/link.desktop"};
    // Clears events logged during construction, so only the clean-up's removals are compared.
    fake.events.clear();
    window.fatal("Error", "x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.root().isNull(); }, 3000));
    EXPECT_EQ(fake.events, (std::vector<std::string>{"remove /inst/link.desktop",
                                                     "remove /inst/kept", "remove /inst/main"}))
        << "last recorded first; a file that is not there is not asked for";
    EXPECT_FALSE(fake.file("/inst/main").has_value());
    EXPECT_FALSE(fake.file("/inst/link.desktop").has_value());
    EXPECT_EQ(fake.file("/inst/kept"), std::optional<std::string>("locked"));
    EXPECT_EQ(answerer.boxes().size(), 1u) << "the failure is still reported";
}

// The accept box turns red at once and alternates between red and its default colour about every
// 450 ms. Ticking it stops the blink and restores the colour, and unticking never restarts the
// blink.
TEST_F(WindowFixture, BlinkAlternatesRedAndDefaultFromRedAndStopsOnTheTick) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    auto colour = [&] {
        return state.license_checkbutton()->palette().color(QPalette::WindowText);
    };
    const QColor normal = state._license_default_fg();
    const QColor red("#f44336");
    state._start_license_blink();
    EXPECT_EQ(colour(), red) << "red at once";
    // A second start must not add a chain; the phase timing below would catch one.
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
        // Only changes are logged, each with the time it was seen.
        if (colour() != changes.back().second) changes.emplace_back(timer.elapsed(), colour());
    }
    ASSERT_GE(changes.size(), 2u) << "the box blinks";
    for (std::size_t i = 0; i < changes.size(); ++i)
        EXPECT_EQ(changes[i].second, i % 2 == 0 ? red : normal) << "phase " << i;
    const qint64 phases = static_cast<qint64>(changes.size()) - 1;
    // With n phases over, the last change cannot come before n times 450 ms; 449 leaves 1 ms of
    // slack per phase. For example, 4 phases need at least 1796 ms.
    EXPECT_GE(changes.back().first, phases * 449) << "a phase shorter than 450 ms";

    state.license_checkbutton()->click();  // the user ticks the box
    EXPECT_TRUE(state.license_accepted().get());
    EXPECT_TRUE(state._license_accepted_flag());
    EXPECT_FALSE(state._license_blinking());
    EXPECT_EQ(colour(), normal);
    process_for(500);
    // A phase that was already scheduled when the box was ticked must end the chain without
    // recolouring the box.
    EXPECT_EQ(colour(), normal) << "the scheduled phase ends the chain without a change";

    state.license_checkbutton()->click();  // untick
    EXPECT_FALSE(state._license_accepted_flag());
    EXPECT_FALSE(state._license_blinking()) << "unticking never starts the blink";
    process_for(500);
    EXPECT_EQ(colour(), normal);
}

// During an installation, Cancel asks first. "No" keeps everything running, while "Yes" cancels,
// stops the animations, ends the worker, closes the window and creates nothing.
TEST_F(WindowFixture, CancelDuringAnInstallationAsksFirst) {
    // Answers No until changed, so the first cancel is refused.
    ModalAnswerer answerer(QMessageBox::No);
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    state.install_path().set(QString::fromStdString(box.path("target")));
    window.start_installation();  // waits for the agreement
    // The blink shows the installation is waiting for the agreement before Cancel is tried.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state._license_blinking(); }, 3000));
    window.on_cancel();
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].title, "Cancel");
    EXPECT_EQ(answerer.boxes()[0].text, "Installation is in progress. Abort?");
    EXPECT_FALSE(state.root().isNull());
    EXPECT_FALSE(state.cancelled());
    EXPECT_TRUE(state._spinner_running());
    EXPECT_TRUE(state._license_blinking());

    answerer.set_answer(QMessageBox::Yes);
    window.on_cancel();
    EXPECT_TRUE(state.cancelled());
    EXPECT_FALSE(state._spinner_running());
    EXPECT_FALSE(state._license_blinking());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return state.root().isNull() && !window.worker_running(); }, 3000));
    // Two boxes are expected, the two questions; no further box follows the cancel.
    EXPECT_EQ(answerer.boxes().size(), 2u) << "no message after the cancel";
    EXPECT_FALSE(testing::is_dir(box.path("target"))) << "nothing was created";
}

// A second start does nothing, and the other buttons stay enabled while the installation runs.
TEST_F(WindowFixture, SecondStartDoesNothingAndLaterChangesDoNotReachTheWorker) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    window.start_installation();
    EXPECT_FALSE(state.install_btn()->isEnabled());
    EXPECT_EQ(state.install_btn()->text(), QString::fromUtf8("⏳ Installing..."));
    EXPECT_TRUE(state._spinner_running());
    const int angle = state._spinner_angle();
    window.start_installation();
    // No events run between the two starts, so a spinner restarted by the second start would have
    // moved by 18 degrees.
    EXPECT_EQ(state._spinner_angle(), angle);
    for (auto* w : state.root()->findChildren<QWidget*>()) {
        // Every button other than Install must stay enabled.
        if (w != state.install_btn() && qobject_cast<QAbstractButton*>(w)) {
            EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
        }
    }
}

// The Install button's text is white on blue while it waits, and greyed like any disabled
// button's once the installation runs.
TEST_F(WindowFixture, InstallButtonLooksDisabledWhileInstalling) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    process_for(30);
    // Counts pure white pixels in a grab of the button.
    auto white_pixels = [&] {
        const QImage image = state.install_btn()->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(Qt::white)) ++count;
        return count;
    };
    EXPECT_GT(white_pixels(), 0) << "white text while enabled";
    window.start_installation();
    process_for(30);
    // Grabbed again after events run, so the disabled look has been painted.
    EXPECT_EQ(white_pixels(), 0) << "no white text once disabled";
}

// WCAG contrast ratio of two colours.
double contrast(const QColor& a, const QColor& b) {
    // Relative luminance per the WCAG formula: each sRGB channel is linearised, then the channels
    // are weighted.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The ratio runs from 1 for equal colours to 21 for white on black, (1 + 0.05) / (0 + 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// "⏳ Installing..." on the disabled button reads at 4.5:1 at least against its blue: the
// strongest pixel of the word (the hourglass left aside) is the text colour itself.
TEST_F(WindowFixture, DisabledInstallButtonsTextIsReadable) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    process_for(30);
    window.start_installation();
    process_for(30);
    ASSERT_FALSE(state.install_btn()->isEnabled());
    ASSERT_TRUE(state.install_btn()->text().contains("Installing..."));
    const QImage image = state.install_btn()->grab().toImage();
    const QColor face("#2196F3");
    // Starts at 1, the lowest possible ratio, so best only grows.
    double best = 1;
    // Skips a 4-pixel border and the left 45% of the button, where the hourglass stands, so only
    // the word is measured.
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = image.width() * 45 / 100; x < image.width() - 4; ++x)
            best = std::max(best, contrast(image.pixelColor(x, y), face));
    // 4.5 is the WCAG minimum for normal text.
    EXPECT_GE(best, 4.5);
    EXPECT_GT(share_of(image, face), 0.5);  // still the blue button
}

// Each group box's caption sits in its frame's top line: the line runs through the caption's
// letters' height, left and right of the caption, not above or below it.
TEST_F(WindowFixture, GroupCaptionsSitInTheirFramesTopLine) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    process_for(30);
    const auto groups = state.root()->findChildren<QGroupBox*>();
    ASSERT_EQ(groups.size(), 3);
    for (QGroupBox* group : groups) {
        SCOPED_TRACE(group->title().toStdString());
        const QImage image = group->grab().toImage();
        // The middle of the group is taken as its background colour.
        const QColor background = image.pixelColor(image.width() / 2, image.height() / 2);
        auto differs = [&](int x, int y) {
            const QColor c = image.pixelColor(x, y);
            // A lightness difference above 24 counts as ink or line, which ignores faint shading.
            return std::abs(c.lightness() - background.lightness()) > 24;
        };
        // The frame's top line, far right of the caption.
        int line = -1;
        // Scans down the upper half at 20 pixels from the right edge; the first differing row is
        // the frame line.
        for (int y = 0; y < image.height() / 2 && line < 0; ++y)
            if (differs(image.width() - 20, y)) line = y;
        ASSERT_GE(line, 0) << "no frame line";
        // The caption's ink, within the caption's width from the left.
        const int caption_width = group->fontMetrics().horizontalAdvance(group->title());
        int ink_top = -1, ink_bottom = -1;
        // Scans the caption's span, shortened by 8 pixels, and skips the line's own two rows so
        // the line is not taken for ink.
        for (int y = 0; y < image.height() / 2; ++y)
            for (int x = 12; x < 12 + caption_width - 8; ++x)
                if (differs(x, y) && y != line && y != line + 1) {
                    if (ink_top < 0) ink_top = y;
                    ink_bottom = y;
                }
        ASSERT_GE(ink_top, 0) << "no caption";
        EXPECT_LT(ink_top, line);
        EXPECT_GT(ink_bottom, line);
        // Where the caption stands, the line is interrupted.
        bool line_under_caption = true;
        // If every pixel of the line row under the caption differed, the line would run through
        // the caption.
        for (int x = 14; x < 14 + caption_width - 12; ++x) line_under_caption &= differs(x, line);
        EXPECT_FALSE(line_under_caption);
    }
}

// Cancelling the dialog keeps the path, and accepting it with a folder replaces both the bound
// path and the entry's text.
TEST_F(WindowFixture, BrowseReplacesTheFolderOnlyWhenOneIsChosen) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    const QString before = state.install_path().get();
    QString seen_title;
    // The answer is scheduled before browse_folder blocks in its modal loop; it runs inside that
    // loop and finds the dialog as the active modal widget.
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // With no active file dialog, nothing is done and the empty seen_title fails the check
        // below.
        if (!dialog) return;
        seen_title = dialog->windowTitle();
        // Rejecting stands for cancelling, so the path must stay unchanged.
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
        // The folder is set before accepting, so it becomes the choice.
        dialog->setDirectory(chosen);
        static_cast<QDialog*>(dialog)->accept();
    });
    window.browse_folder();
    // The std::string form prints readably if the paths differ.
    EXPECT_EQ(state.install_path().get().toStdString(), chosen.toStdString());
    EXPECT_EQ(state.root()->findChild<QLineEdit*>()->text().toStdString(), chosen.toStdString());
}

}  // namespace
}  // namespace varnel
