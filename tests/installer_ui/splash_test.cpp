// The splashes: geometry and look of the library's own splash, the arc's turning, the
// timing of pump and spin, closing; the adapter over a packager's start-up image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <chrono>
#include <stdexcept>

#include "installer/ui/installer_entry.h"
#include "installer/ui/native_splash_adapter.h"
#include "installer/ui/screen_geometry.h"
#include "installer/ui/splash_screen.h"
#include "tests/support/widget_texts.h"

namespace varnel {
namespace {

using Clock = std::chrono::steady_clock;
using qt_test_support::label_texts;

long elapsed_ms(Clock::time_point since) {
    // steady_clock is used so that a change to the wall clock cannot shorten or stretch a measured
    // wait.
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// The origin is the floor of (screen - window) / 2. For 1920 - 360 = 1560 that gives 780.
// Off-screen, 299 - 360 = -61 gives -31, where truncation would give -30. For the height, 201 -
// 200 = 1 gives 0. geometry_text writes a negative offset as "+-31".
TEST(CentredOrigin, FollowsTheFloorFormulaAlsoOffScreen) {
    struct Case {
        QSize screen, window;
        QString geometry;
    } cases[] = {
        {{1920, 1080}, {360, 200}, "360x200+780+440"}, {{1024, 768}, {360, 200}, "360x200+332+284"},
        {{300, 768}, {360, 200}, "360x200+-30+284"},   {{299, 201}, {360, 200}, "360x200+-31+0"},
        {{1920, 1080}, {650, 600}, "650x600+635+240"}, {{1024, 768}, {650, 600}, "650x600+187+84"},
        {{640, 480}, {650, 600}, "650x600+-5+-60"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geometry_text(c.window, centred_origin(c.screen, c.window)), c.geometry)
            << c.screen.width() << "x" << c.screen.height();
    }
}

TEST(SplashScreen, IsABorderlessTopMostWindowInTheMiddleOfTheScreen) {
    const auto start = Clock::now();
    SplashScreen splash;
    // The constructor returns only after it has animated for at least 250 ms, so the splash is
    // already drawn by then.
    EXPECT_GE(elapsed_ms(start), 250) << "the constructor animates for 250 ms";
    ASSERT_NE(splash.root, nullptr);
    EXPECT_TRUE(splash.root->isVisible());
    EXPECT_TRUE(splash.root->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash.root->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(splash.root->size(), QSize(360, 200));
    EXPECT_EQ(splash.root->pos(), centred_origin(screen_size(), {360, 200}));
    EXPECT_EQ(splash.root->palette().color(QPalette::Window), QColor("#15233b"));

    EXPECT_EQ(label_texts(splash.root),
              QStringList({"Qor Lumet", "Preparing installer, please wait..."}));

    ASSERT_NE(splash.canvas, nullptr);
    EXPECT_EQ(splash.canvas->size(), QSize(44, 44));
    EXPECT_EQ(splash.canvas->style().box, QRectF(5, 5, 34, 34));
    EXPECT_EQ(splash.canvas->style().arc_colour, QColor("#64b5f6"));
    EXPECT_EQ(splash.canvas->style().ring_colour, QColor("#3a557a"));
    EXPECT_EQ(splash.canvas->style().extent, 95);
    // The constructor's frames leave the arc on a multiple of the step.
    EXPECT_EQ(splash._angle % 18, 0);
    // The canvas draws its arc from the splash's own angle, so the two must agree after
    // construction.
    EXPECT_EQ(splash.canvas->start_angle(), splash._angle);
}

TEST(SplashScreen, StacksTitleRingAndMessageWithTheirFontsAndGaps) {
    SplashScreen splash;
    ASSERT_NE(splash.root, nullptr);
    const auto labels = splash.root->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    QLabel* title = labels[0];
    QLabel* message = labels[1];
    EXPECT_EQ(title->font().family(), "Segoe UI");
    EXPECT_EQ(title->font().pointSize(), 14);
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(message->font().family(), "Segoe UI");
    EXPECT_EQ(message->font().pointSize(), 9);
    EXPECT_FALSE(message->font().bold());

    // 22 above the title, 4 + 6 between title and ring, 6 + 2 between ring and message; each
    // centred across the 360 pixels.
    const QRect ring = splash.canvas->geometry();
    EXPECT_EQ(title->geometry().top(), 22);
    // QRect::bottom() is top + height - 1, so the extra 1 turns it into the first row below the
    // title.
    EXPECT_EQ(ring.top(), title->geometry().bottom() + 1 + 4 + 6);
    EXPECT_EQ(message->geometry().top(), ring.bottom() + 1 + 6 + 2);
    // One pixel of slack allows for rounding when a widget's width is odd.
    for (const QRect& r : {title->geometry(), ring, message->geometry()})
        EXPECT_LE(std::abs(r.center().x() - 180), 1);

    // Text colours on the dark blue: white for the title, #9fb8d9 for the message.
    auto has_colour = [](QWidget* w, const QColor& colour) {
        // The widget is grabbed and every pixel is scanned; finding one exact match of the colour
        // is enough.
        const QImage image = w->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == colour) return true;
        return false;
    };
    EXPECT_TRUE(has_colour(title, Qt::white));
    EXPECT_TRUE(has_colour(message, QColor("#9fb8d9")));
    // The ring's canvas paints the same dark blue as the window, so no lighter box shows around
    // the ring.
    EXPECT_TRUE(has_colour(splash.canvas, QColor("#15233b")));
}

TEST(SplashScreen, EachFrameTurnsTheArcEighteenDegreesClockwise) {
    SplashScreen splash;
    splash._angle = 0;
    // Each tick subtracts 18 and wraps into 0..359, so 0 becomes 342. Counter-clockwise is
    // positive in Qt angles, so a falling angle turns the arc clockwise.
    splash._tick();
    EXPECT_EQ(splash._angle, 342);
    EXPECT_EQ(splash.canvas->start_angle(), 342);
    splash._angle = 0;
    for (int i = 0; i < 10; ++i) splash._tick();
    // Ten ticks from 0 make -180, which wraps to 180. Twenty ticks make a full turn back to 0.
    EXPECT_EQ(splash._angle, 180);
    for (int i = 0; i < 10; ++i) splash._tick();
    EXPECT_EQ(splash._angle, 0);
}

TEST(SplashScreen, PumpDrawsFourFramesAndSpinLastsAtLeastItsTime) {
    SplashScreen splash;
    splash._angle = 0;
    auto start = Clock::now();
    splash.pump();
    EXPECT_GE(elapsed_ms(start), 80);
    // Four frames of 18° take the angle from 0 to 288. Together they take at least 80 ms.
    EXPECT_EQ(splash._angle, 360 - 4 * 18);

    const int before = splash._angle;
    start = Clock::now();
    // With zero time asked, spin returns at once and the angle does not move.
    splash.spin(0);
    EXPECT_EQ(splash._angle, before) << "spin(0) draws no frame";
    EXPECT_LT(elapsed_ms(start), 100);

    for (int min_ms : {250, 400}) {
        start = Clock::now();
        splash.spin(min_ms);
        const long took = elapsed_ms(start);
        // Spin may overrun by its last frame but never ends early. The 5 s ceiling only catches a
        // spin that did not stop.
        EXPECT_GE(took, min_ms);
        // One frame longer at most: a loaded machine stretches that frame, not by seconds.
        EXPECT_LT(took, min_ms + 5000) << "the spin did not end when its time was up";
    }
}

TEST(SplashScreen, CloseIsFinalAndRepeatable) {
    SplashScreen splash;
    QPointer<QWidget> window = splash.root;
    splash.close();
    // The window is checked only after events have been processed, so a deletion deferred to the
    // event loop still counts.
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull()) << "the splash window is destroyed";
    EXPECT_EQ(splash.root, nullptr);
    splash.close();  // nothing happens, nothing is reported
    const int angle = splash._angle;
    const auto start = Clock::now();
    // After close, neither pump nor a 10 s spin draws or waits, and the angle stays as it was.
    splash.pump();
    splash.spin(10000);
    EXPECT_EQ(splash._angle, angle) << "no frame after close";
    EXPECT_LT(elapsed_ms(start), 5000) << "a closed splash spins no more";
    EXPECT_EQ(splash.root, nullptr) << "the window does not come back";
}

// A stand-in for a packager's start-up image interface.
class StandInImage : public NativeSplashModule {
  public:
    // The fields set what is_alive reports and whether either call throws. closes counts the
    // closes that got through.
    bool alive = true;
    bool throw_on_query = false;
    bool throw_on_close = false;
    int closes = 0;

    bool is_alive() override {
        if (throw_on_query) throw std::runtime_error("image interface gone");
        return alive;
    }
    void close() override {
        if (throw_on_close) throw std::runtime_error("cannot close");
        ++closes;
        // Once closed, the image reports itself gone, so the adapter's later checks see it as
        // removed.
        alive = false;
    }
};

TEST(NativeSplashAdapter, ClosesTheImageOnlyWhileItIsShown) {
    auto image = std::make_shared<StandInImage>();
    NativeSplashAdapter adapter(image);
    EXPECT_EQ(adapter._m, image);
    adapter.pump();
    EXPECT_EQ(image->closes, 0) << "pump leaves the image alone";
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 0) << "the adapter makes no window";
    // The second close finds the image no longer alive and leaves it alone, which is why closes
    // stays at 1.
    adapter.close();
    adapter.close();
    EXPECT_EQ(image->closes, 1);

    auto gone = std::make_shared<StandInImage>();
    gone->alive = false;
    // An image that already reports itself gone is never asked to close.
    NativeSplashAdapter(gone).close();
    EXPECT_EQ(gone->closes, 0) << "an image already removed is not closed again";
}

TEST(NativeSplashAdapter, SwallowsErrorsOfTheImageInterface) {
    auto broken = std::make_shared<StandInImage>();
    broken->throw_on_query = true;
    // Each adapter is a temporary, so a throw from either call would escape only through close. A
    // null module is accepted as well.
    EXPECT_NO_THROW(NativeSplashAdapter(broken).close());
    broken->throw_on_query = false;
    broken->throw_on_close = true;
    EXPECT_NO_THROW(NativeSplashAdapter(broken).close());
    EXPECT_NO_THROW(NativeSplashAdapter(nullptr).close());
}

TEST(NativeSplashAdapter, SpinSleepsAndLeavesTheImage) {
    auto image = std::make_shared<StandInImage>();
    NativeSplashAdapter adapter(image);
    const auto start = Clock::now();
    // The adapter's spin is a plain wait of at least the time asked, and it leaves the image
    // shown.
    adapter.spin(120);
    EXPECT_GE(elapsed_ms(start), 120);
    EXPECT_TRUE(image->alive);
    EXPECT_EQ(image->closes, 0);
}

TEST(EntrySplash, WrapsTheNativeImageWhenThereIsOneElseBuildsItsOwnWindow) {
    auto image = std::make_shared<StandInImage>();
    // When given a packager's image, the entry splash wraps it and opens no window of its own.
    // When given null, it builds its own visible SplashScreen.
    std::unique_ptr<Splash> native = make_entry_splash(image);
    ASSERT_NE(dynamic_cast<NativeSplashAdapter*>(native.get()), nullptr);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "no splash window of its own";
    EXPECT_TRUE(image->alive) << "the image stays until the window's constructor closes it";

    std::unique_ptr<Splash> own = make_entry_splash(nullptr);
    auto* screen = dynamic_cast<SplashScreen*>(own.get());
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->root, nullptr);
    EXPECT_TRUE(screen->root->isVisible());
}

}  // namespace
}  // namespace varnel
