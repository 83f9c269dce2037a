// The main window's controls and panels: the language labels, the About label, the body's
// columns, the wheel over the panels, and what a destroyed window leaves behind.

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>

#include "engine/engine.h"
#include "texts/window_texts.h"
#include "window/metric_card.h"
#include "window/risk_bar.h"
#include "window/scroll_panel.h"
#include "window/verdict_block.h"
#include "window/widget_kit.h"
#include "window_fixture.h"

using engine::C;

// The switch callback only records the codes it receives. The label of the texts' own language is
// the active one: it stays accent-coloured after the pointer leaves. The other label goes back to
// text_dim.
TEST_P(WindowTest, LanguageLabelsLightOnHoverAndCallTheSwitch) {
    QStringList calls;
    WindowUnderTest w(texts(), [&](const QString& lang) { calls << lang; });
    auto* ru_btn = w.root->findChild<QLabel*>(QStringLiteral("ru_btn"));
    auto* en_btn = w.root->findChild<QLabel*>(QStringLiteral("en_btn"));
    // With Russian texts the English label is the inactive one, and the reverse with English
    // texts.
    QLabel* inactive = russian() ? en_btn : ru_btn;
    QLabel* active = russian() ? ru_btn : en_btn;

    send_enter(inactive);
    EXPECT_EQ(foreground_of(inactive), qs(C.accent));
    send_leave(inactive);
    EXPECT_EQ(foreground_of(inactive), qs(C.text_dim));
    send_enter(active);
    EXPECT_EQ(foreground_of(active), qs(C.accent));
    send_leave(active);
    EXPECT_EQ(foreground_of(active), qs(C.accent));

    // Both labels are clicked first and then the active one again. So the recorded list is "ru",
    // "en", then the texts' own code once more.
    QTest::mouseClick(ru_btn, Qt::LeftButton);
    QTest::mouseClick(en_btn, Qt::LeftButton);
    QTest::mouseClick(active, Qt::LeftButton);  // the current language: still passed on
    EXPECT_EQ(calls, (QStringList{"ru", "en", QString::fromUtf8(texts().lang)}));
    // A right click does not count as a click for the switch, so the callback still has only three
    // entries.
    QTest::mouseClick(en_btn, Qt::RightButton);
    EXPECT_EQ(calls.size(), 3);
}

// The default SwitchLang is empty. Label clicks and a direct _switch_to must then leave the window
// shown, and the results must keep the 631.8% ROI that the default form gives.
TEST_P(WindowTest, WithoutCallbackClicksDoNothingButHoverStillWorks) {
    WindowUnderTest w(texts());
    auto* en_btn = w.root->findChild<QLabel*>(QStringLiteral("en_btn"));
    auto* ru_btn = w.root->findChild<QLabel*>(QStringLiteral("ru_btn"));
    QTest::mouseClick(en_btn, Qt::LeftButton);
    QTest::mouseClick(ru_btn, Qt::LeftButton);
    // This calls the switch path directly rather than through a label, still with no callback set.
    w.probe._switch_to(QStringLiteral("en"));
    EXPECT_TRUE(w.root->isVisible());
    EXPECT_EQ(w.probe.r_roi()->get(), "631.8%");
    send_enter(en_btn);
    EXPECT_EQ(foreground_of(en_btn), qs(C.accent));
}

// "de" matches neither label, so both start dim. Hovering then leaving returns the Russian label
// to text_dim rather than to accent, because it is not the active one.
TEST_P(WindowTest, UnknownLanguageCodeDimsBothLabels) {
    WindowUnderTest w(texts(), {}, QStringLiteral("de"));
    auto* ru_btn = w.root->findChild<QLabel*>(QStringLiteral("ru_btn"));
    auto* en_btn = w.root->findChild<QLabel*>(QStringLiteral("en_btn"));
    EXPECT_EQ(foreground_of(ru_btn), qs(C.text_dim));
    EXPECT_EQ(foreground_of(en_btn), qs(C.text_dim));
    send_enter(ru_btn);
    send_leave(ru_btn);
    EXPECT_EQ(foreground_of(ru_btn), qs(C.text_dim));
}

// The passed code decides which label is active, even when the texts belong to the other language.
TEST_P(WindowTest, PassedLanguageCodeOverridesTheBuildDefault) {
    WindowUnderTest w(texts(), {}, QStringLiteral("en"));
    EXPECT_EQ(foreground_of(w.root->findChild<QLabel*>(QStringLiteral("en_btn"))), qs(C.accent));
    EXPECT_EQ(foreground_of(w.root->findChild<QLabel*>(QStringLiteral("ru_btn"))), qs(C.text_dim));
}

TEST_P(WindowTest, AboutLabelOpensAWindowOnEveryClick) {
    WindowUnderTest w(texts());
    auto* about = w.root->findChild<QLabel*>(QStringLiteral("about_btn"));
    // Counts the descendants of root that are top-level windows; the About window is one of these.
    auto windows = [&] {
        int count = 0;
        for (QWidget* child : w.root->findChildren<QWidget*>()) count += child->isWindow();
        return count;
    };
    // Each click adds one window, so two clicks give before + 2. An About window that is already
    // open is not reused.
    const int before = windows();
    send_enter(about);
    EXPECT_EQ(foreground_of(about), qs(C.accent));
    QTest::mouseClick(about, Qt::LeftButton);
    QTest::mouseClick(about, Qt::LeftButton);
    EXPECT_EQ(windows(), before + 2);
    send_leave(about);
    EXPECT_EQ(foreground_of(about), qs(C.text_dim));
}

TEST_P(WindowTest, BodyColumnsKeepTheRatio45To55) {
    WindowUnderTest w(texts());
    auto* body = w.root->findChild<QWidget*>(QStringLiteral("main"));
    auto* left = w.root->findChild<ScrollPanel*>(QStringLiteral("left"));
    auto* right = w.root->findChild<ScrollPanel*>(QStringLiteral("right"));
    // Worked example at 1160: the body is 1100 wide, so the left column is about 495 and its panel
    // about 487. The right column is then 605 and its panel 597, and 487 + 16 + 597 = 1100.
    for (int width : {900, 1160, 1600, 2400}) {
        w.root->resize(width, 760);
        QApplication::processEvents();
        const int body_width = body->width();
        // 30-pixel margins on both sides take 60 pixels from the window width.
        EXPECT_EQ(body_width, width - 60);
        // Each column holds its panel and an 8-pixel gap toward the other panel.
        const double left_column = left->width() + 8;
        const double right_column = right->width() + 8;
        // The tolerance of 1.5 / body_width allows about a pixel and a half of rounding in the
        // split.
        EXPECT_NEAR(left_column / (left_column + right_column), 0.45, 1.5 / body_width) << width;
        // The two 8-pixel gaps meet between the panels and make 16 pixels.
        EXPECT_EQ(right->geometry().left() - left->geometry().right() - 1, 16);
        // The content is exactly as wide as the visible canvas.
        for (ScrollPanel* panel : {left, right}) {
            EXPECT_EQ(panel->inner->width(), panel->canvas->viewport()->width());
            EXPECT_EQ(panel->sb->width(), 8);
        }
        // The two small cards share their row equally; the month card spans both.
        KivoAnalyzerProbe& a = w.probe;
        EXPECT_LE(std::abs(a.card_roi()->width() - a.card_pd()->width()), 1);
        // The month card covers both small cards plus the 8-pixel spacing between them.
        EXPECT_EQ(a.card_pm()->width(), a.card_roi()->width() + 8 + a.card_pd()->width());
    }
    // A resize below 900 by 600 is held at that minimum size.
    w.root->resize(500, 300);
    QApplication::processEvents();
    EXPECT_GE(w.root->width(), 900);
    EXPECT_GE(w.root->height(), 600);
}

TEST_P(WindowTest, WheelScrollsThePanelUnderThePointerByTenthsOfItsHeight) {
    WindowUnderTest w(texts());
    w.root->resize(900, 600);  // the form is taller than its panel now
    QApplication::processEvents();
    auto* left = w.root->findChild<ScrollPanel*>(QStringLiteral("left"));
    auto* right = w.root->findChild<ScrollPanel*>(QStringLiteral("right"));
    QScrollBar* bar = left->canvas->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QWidget* inside = w.entries()[2];  // a widget inside the left canvas
    const int height = left->canvas->viewport()->height();
    // unit is the integer tenth of the viewport height. It is only the reference for the looser
    // NEAR check below.
    const int unit = height / 10;

    // The wheel reaches a panel only after the pointer has entered its viewport, so no panel is
    // bound before send_enter.
    send_wheel(inside, -120);  // not bound yet: nothing moves
    EXPECT_EQ(bar->value(), 0);

    send_enter(left->canvas->viewport());
    // Starting from the middle of the range leaves room to scroll both ways without clamping.
    const int middle = bar->maximum() / 2;
    struct Case {
        int delta;
        int units;
    };
    // Negative deltas scroll down, and any part of a notch downward counts as a whole tenth. -60
    // and -1 both move one tenth, while 60 and 119 move nothing.
    for (const Case& c : {Case{120, -1}, Case{-120, 1}, Case{240, -2}, Case{60, 0}, Case{-60, 1},
                          Case{-1, 1}, Case{119, 0}, Case{-240, 2}}) {
        bar->setValue(middle);
        send_wheel(inside, c.delta);
        // The exact expectation truncates middle + units * 0.1 * height. For example, with height
        // 500 and middle 300, a delta of 120 gives 250.
        EXPECT_EQ(bar->value(), static_cast<int>(middle + c.units * 0.1 * height)) << c.delta;
        EXPECT_NEAR(bar->value() - middle, c.units * unit, std::abs(c.units)) << c.delta;
    }
    // The panel's own scrollbar mirrors the canvas scrollbar.
    EXPECT_EQ(left->sb->value(), bar->value());  // the panel's scrollbar follows

    // The view stays within the content.
    bar->setValue(0);
    send_wheel(inside, 120);
    EXPECT_EQ(bar->value(), 0);
    bar->setValue(bar->maximum());
    send_wheel(inside, -120);
    EXPECT_EQ(bar->value(), bar->maximum());

    // Straight from the left panel into the right one: the wheel follows the pointer.
    bar->setValue(middle);
    send_leave(left->canvas->viewport());
    send_enter(right->canvas->viewport());
    QScrollBar* right_bar = right->canvas->verticalScrollBar();
    ASSERT_GT(right_bar->maximum(), 0);
    // The wheel goes to the right panel although it is sent to a widget inside the left one. The
    // target comes from the last enter, not from the widget under the event.
    send_wheel(inside, -120);
    EXPECT_EQ(bar->value(), middle);
    EXPECT_GT(right_bar->value(), 0);

    // Over the header: no panel bound, nothing scrolls.
    send_leave(right->canvas->viewport());
    const int right_before = right_bar->value();
    send_wheel(w.root->findChild<QLabel*>(QStringLiteral("title")), -120);
    EXPECT_EQ(bar->value(), middle);
    EXPECT_EQ(right_bar->value(), right_before);
}

TEST_P(WindowTest, WheelOverAListScrollsThePanelNotTheList) {
    WindowUnderTest w(texts());
    w.root->resize(900, 600);
    QApplication::processEvents();
    auto* left = w.root->findChild<ScrollPanel*>(QStringLiteral("left"));
    QComboBox* source = w.combos()[2];
    send_enter(left->canvas->viewport());
    const int runs = w.probe.evaluations();
    // A closed list ignores the wheel: its index stays 0 and the left panel scrolls instead.
    send_wheel(source, -120);
    EXPECT_EQ(source->currentIndex(), 0);
    EXPECT_GT(left->canvas->verticalScrollBar()->value(), 0);
    settle();
    EXPECT_GE(w.probe.evaluations(), runs);
    // After the settling wait the source variable still holds "Facebook Ads", so the wheel wrote
    // nothing to the list.
    EXPECT_EQ(w.probe.v_source()->get(), "Facebook Ads");

    // An open list keeps its own wheel.
    QComboBox* vertical = w.combos()[1];
    vertical->showPopup();
    QApplication::processEvents();
    const int panel_before = left->canvas->verticalScrollBar()->value();
    // While its popup is open, the list's viewport keeps the wheel, and the panel position does
    // not change.
    send_wheel(vertical->view()->viewport(), -120);
    EXPECT_EQ(left->canvas->verticalScrollBar()->value(), panel_before);
    vertical->hidePopup();
}

TEST_P(WindowTest, WheelOverAPanelsScrollbarMovesTheViewAsOverThePanel) {
    WindowUnderTest w(texts());
    w.root->resize(900, 600);
    QApplication::processEvents();
    for (const char* name : {"left", "right"}) {
        auto* panel = w.root->findChild<ScrollPanel*>(QString::fromLatin1(name));
        QScrollBar* bar = panel->canvas->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << name;
        const int height = panel->canvas->viewport()->height();
        const int middle = bar->maximum() / 2;
        // The pointer is over the scrollbar, so the panel's canvas has been left.
        send_leave(panel->canvas->viewport());
        for (const int delta : {-120, 120, -240, 60, -60}) {
            bar->setValue(middle);
            send_wheel(panel->sb, delta);
            EXPECT_EQ(bar->value(),
                      static_cast<int>(middle + ScrollPanel::wheel_step(delta) * 0.1 * height))
                << name << " " << delta;
            EXPECT_EQ(panel->sb->value(), bar->value()) << name;
        }
    }
}

// wheel_step is -floor(delta / 120). For example, -121 / 120 is about -1.008, its floor is -2 and
// the step is 2. For 121 the floor is 1 and the step is -1.
TEST(WheelStep, IsMinusTheDeltaFloorDividedBy120) {
    const std::pair<int, int> cases[] = {{120, -1}, {-120, 1}, {240, -2}, {-240, 2},
                                         {1, 0},    {119, 0},  {-1, 1},   {-119, 1},
                                         {0, 0},    {121, -1}, {-121, 2}, {360, -3}};
    for (const auto& [delta, step] : cases)
        EXPECT_EQ(ScrollPanel::wheel_step(delta), step) << delta;
}

TEST_P(WindowTest, DestroyedWindowLeavesNoPendingWork) {
    auto w = std::make_unique<WindowUnderTest>(texts());
    // QPointer becomes null once its object is deleted, which lets the checks below see
    // destruction without touching freed memory.
    QPointer<KivoAnalyzer> window = w->window;
    QPointer<WheelSlot> wheel = w->root->findChild<WheelSlot*>();
    ASSERT_FALSE(wheel.isNull());
    // A panel is bound before destruction, so the wheel handler is holding a panel when the window
    // goes.
    send_enter(w->root->findChild<ScrollPanel*>(QStringLiteral("left"))->canvas->viewport());
    w->probe.v_cpc()->set(QStringLiteral("7"));  // a run 100 ms from now
    w.reset();                                   // the window goes before it falls due
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(wheel.isNull());
    // Neither the pending run nor the application-wide wheel handler outlives the window
    // (under the address sanitizer a run on the destroyed window would be reported).
    QTest::qWait(200);
    QWidget other;
    // The wheel goes to a widget unrelated to the destroyed window, so it must reach no handler
    // left behind by it.
    send_wheel(&other, -120);
}

TEST_P(WindowTest, RecalculationKeepsTheResultsPanelWhereItWasScrolled) {
    WindowUnderTest w(texts());
    w.root->resize(900, 600);
    QApplication::processEvents();
    auto* right = w.root->findChild<ScrollPanel*>(QStringLiteral("right"));
    QScrollBar* bar = right->canvas->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // setValue clamps, so the bottom is read back after the call rather than assumed.
    bar->setValue(bar->maximum());
    const int bottom = bar->value();
    // Three synchronous recalculations, each followed by event processing, must leave the results
    // panel at its bottom.
    for (int i = 0; i < 3; ++i) {
        w.probe._calculate();
        QApplication::processEvents();
        EXPECT_EQ(bar->value(), bottom) << i;
    }
}
