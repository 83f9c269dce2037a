// The main window at work: recalculation on every write, bad input, moderation warnings,
// language labels, the About label, the panels' wheel and layout.

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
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

namespace {

// Everything the results panel shows, as text with colours.
QStringList shown_results(const KivoAnalyzerProbe& a) {
    // Each label in the right panel's inner widget becomes "text|foreground|background", and the
    // recommendation button is added last. Any change of text or colour in the results therefore
    // changes the list.
    QStringList all;
    auto* right = a.root()->findChild<ScrollPanel*>(QStringLiteral("right"));
    for (const QLabel* label : right->inner->findChildren<QLabel*>()) {
        all << label->text() + "|" + foreground_of(label) + "|" + background_of(label);
    }
    all << a.rec_btn()->text() + "|" + background_of(a.rec_btn());
    return all;
}

// Gives a run that was wrongly scheduled the time to show up.
void settle() { QTest::qWait(160); }

// Waits for the three evaluations that start-up schedules.
void settle_start_up(const KivoAnalyzerProbe& a) {
    // Start-up runs may take up to two seconds to be counted before a test takes its own baseline.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.evaluations() >= 4; }, 2000));
}

}  // namespace

// Every write to an input variable, even of the value it already holds, schedules one evaluation
// 100 ms later. Nothing runs at the write itself.
TEST_P(WindowTest, EveryWriteSchedulesOneRunAfter100Ms) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    settle_start_up(a);
    const int before = a.evaluations();

    QElapsedTimer clock;
    clock.start();
    a.v_payout()->set(QStringLiteral("1400"));  // unchanged value: still a run
    // This is checked right after the set, to show the run is deferred rather than done inline.
    EXPECT_EQ(a.evaluations(), before);
    QTest::qWait(40);
    // The "not yet due" check is made only if the 40 ms wait really ended before 90 ms. A slow
    // machine then skips it instead of failing.
    if (clock.elapsed() < 90) {
        EXPECT_EQ(a.evaluations(), before);  // not yet due
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.evaluations() == before + 1; }, 2000));

    // Choosing the entry a list already shows writes again.
    QComboBox* source = w.combos()[2];
    // activated is emitted with the list's current index, as when a user picks the entry already
    // shown. That counts as a write.
    emit source->activated(source->currentIndex());
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.evaluations() == before + 2; }, 2000));
    // After settling the count must still be before + 2: one run per write, and no extra run from
    // the list.
    settle();
    EXPECT_EQ(a.evaluations(), before + 2);
}

// Delete, '1' and '0' are three writes, and each schedules its own run. All three fall due after
// the typing ends, so each run reads "10".
TEST_P(WindowTest, BurstOfTypingRunsOncePerKeystrokeOnTheFinalValue) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    settle_start_up(a);
    const int before = a.evaluations();
    QElapsedTimer clock;
    clock.start();
    QLineEdit* cpc = w.entries()[0];
    cpc->setFocus();
    cpc->selectAll();
    // With the text selected, Delete empties the field, which is the first of the three writes.
    QTest::keyClick(cpc, Qt::Key_Delete);  // emptying the field is a write as well
    QTest::keyClicks(cpc, "10");
    EXPECT_EQ(a.v_cpc()->get(), "10");
    if (clock.elapsed() < 90) {
        EXPECT_EQ(a.evaluations(), before);  // nothing runs within the 100 ms
    }
    // The wait is for at least three runs, and the check after settle rules out a fourth.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.evaluations() >= before + 3; }, 2000));
    settle();
    // Three writes, three runs, each 100 ms after its keystroke: all read the final "10".
    EXPECT_EQ(a.evaluations(), before + 3);
    // 700 clicks at 10 with 10 % extra: cost 7700, profit 20475 a day.
    EXPECT_EQ(a.r_profit_d()->get(), "+20 475₽");
}

// For each of the six inputs, five values that do not parse are tried: empty, letters, a comma
// decimal, two points and "inf". Each leaves every shown result and colour as it was, and the
// detail rows are not rebuilt.
TEST_P(WindowTest, NotANumberLeavesEveryResultAsItWas) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    settle_start_up(a);
    const QStringList before = shown_results(a);
    // The first child widget of the details frame is kept so that identity, not text, shows no
    // rebuild happened.
    QWidget* first_detail_row = a.details_frame()->findChildren<QWidget*>().value(0);
    const int runs = a.evaluations();

    for (ObservableVar* field :
         {a.v_cpc(), a.v_conv(), a.v_approve(), a.v_payout(), a.v_clicks(), a.v_extra()}) {
        const QString good = field->get();
        for (const char* bad : {"", "abc", "5,5", "1.2.3", "inf"}) {
            field->set(QString::fromUtf8(bad));
            // _calculate is called directly, so the bad value is evaluated at once instead of
            // after the 100 ms delay.
            a._calculate();
            EXPECT_EQ(shown_results(a), before) << bad;
            // Not even rebuilt: the same row widget is still there.
            EXPECT_EQ(a.details_frame()->findChildren<QWidget*>().value(0), first_detail_row);
        }
        // The good value is restored before the next field, so each bad value is the only bad
        // input when it is evaluated.
        field->set(good);
    }
    // None of the direct _calculate calls on bad input adds to the evaluation count.
    EXPECT_EQ(a.evaluations(), runs);

    // With cpc at 6 the run is counted and the daily profit changes, which shows the earlier runs
    // were refused only for their input.
    a.v_cpc()->set(QStringLiteral("6"));
    a._calculate();
    EXPECT_EQ(a.evaluations(), runs + 1);
    EXPECT_EQ(a.r_profit_d()->get(), "+23 555₽");  // 28175 - 700 * 6 * 1.1
}

// The launch date and the result variables are not watched, so writing them schedules no run. A
// date that is not a date also does not stop a run that is started directly.
TEST_P(WindowTest, LaunchDateAndResultWritesScheduleNothing) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    settle_start_up(a);
    const int runs = a.evaluations();
    a.v_date()->set(QStringLiteral("not a date at all"));
    a.r_roi()->set(QStringLiteral("x"));
    // Settling waits longer than the 100 ms delay, so a run scheduled by either write would have
    // been counted.
    settle();
    EXPECT_EQ(a.evaluations(), runs);
    a._calculate();  // any date text: the evaluation still runs
    EXPECT_EQ(a.evaluations(), runs + 1);
    EXPECT_EQ(a.r_roi()->get(), "631.8%");
}

// The click count loses its fraction before the cost is computed, so 7.9 becomes 7 and -3 stays
// -3. The money is rounded half to even.
TEST_P(WindowTest, ClicksAreCutToAWholeNumber) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    const QString cost = russian() ? "Затраты/день:" : "Cost/day:";
    // The cost value is the details label that follows the cost caption, so this lookup relies on
    // the caption and the value being adjacent labels.
    auto shown_cost = [&] {
        const QStringList details = label_texts(a.details_frame());
        return details.value(details.indexOf(cost) + 1);
    };
    a.v_clicks()->set(QStringLiteral("7.9"));
    a._calculate();
    EXPECT_EQ(shown_cost(), "38₽");  // 7 clicks * 5 * 1.1 is exactly 38.5: a tie, to even
    a.v_clicks()->set(QStringLiteral("-3"));
    a._calculate();
    EXPECT_EQ(shown_cost(), "-16₽");  // exactly -16.5, to even
}

// Choosing gambling on the default source gives one red box of three white lines. The
// recommendation turns red and says launch is impossible, risk reads 8/10, and the risk details
// show +4 for the ban.
TEST_P(WindowTest, BannedSourceShowsARedWarningBox) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    const EngineTexts& e = texts().engine;
    a.v_vertical()->set(qs(e.verticals.gambling));
    a._calculate();

    // Only direct children of the warning frame count, so frames nested inside a box are not taken
    // for more boxes.
    const auto boxes = a.warn_frame()->findChildren<RingFrame*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(background_of(boxes[0]), qs(C.red));
    EXPECT_EQ(boxes[0]->ring_colour(), qs(C.red));
    const auto lines = boxes[0]->findChildren<QLabel*>();
    ASSERT_EQ(lines.size(), 3);
    for (QLabel* line : lines) {
        EXPECT_EQ(foreground_of(line), "#ffffff");
        EXPECT_EQ(background_of(line), qs(C.red));
        // A line may be up to 400 pixels wide: the 380-pixel wrap width plus 20.
        EXPECT_LE(line->width(), 380 + 20);
        // A wrapped line gets the height of all its lines.
        EXPECT_GE(line->height(), line->heightForWidth(line->width()));
    }
    EXPECT_TRUE(lines[0]->text().startsWith(russian() ? "🚫 ЗАПРЕЩЕНО: Facebook Ads"
                                                      : "🚫 BANNED: Facebook Ads"));
    EXPECT_EQ(a.rec_btn()->text(), russian() ? "  ✗  Запуск невозможен — смените источник"
                                             : "  ✗  Launch impossible — change source");
    EXPECT_EQ(background_of(a.rec_btn()), qs(C.red));
    EXPECT_EQ(a.risk_bar()->badge->text(), russian() ? "Риск: 8/10" : "Risk: 8/10");
    EXPECT_EQ(background_of(a.risk_bar()->badge), qs(C.red));
    EXPECT_TRUE(
        label_texts(a.risk_detail_frame()).contains(russian() ? "+4 (бан)" : "+4 (banned)"));
}

// A restricted vertical, as opposed to a banned one, gets the brown "#7c3404" background, an
// orange ring and "#fed7aa" text. Its first line starts with a warning sign.
TEST_P(WindowTest, RestrictedSourceShowsABrownWarningBox) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    const EngineTexts& e = texts().engine;
    a.v_vertical()->set(qs(e.verticals.bookmakers));  // restricted on Facebook Ads, grey
    a._calculate();
    const auto boxes = a.warn_frame()->findChildren<RingFrame*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(background_of(boxes[0]), "#7c3404");
    EXPECT_EQ(boxes[0]->ring_colour(), qs(C.orange));
    const auto lines = boxes[0]->findChildren<QLabel*>();
    ASSERT_EQ(lines.size(), 3);
    for (QLabel* line : lines) EXPECT_EQ(foreground_of(line), "#fed7aa");
    EXPECT_TRUE(lines[0]->text().startsWith("⚠️"));

    // Back to a white vertical: the box goes.
    a.v_vertical()->set(QStringLiteral("E-commerce"));
    a._calculate();
    // An empty child list means the previous box was deleted, not only hidden.
    EXPECT_TRUE(a.warn_frame()->findChildren<QWidget*>().isEmpty());
}

// The suffix after millions depends on the language build. A payout of 5000 pushes the monthly
// profit into millions.
TEST_P(WindowTest, MillionSuffixIsTheBuildsOwn) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    a.v_payout()->set(QStringLiteral("5000"));
    a._calculate();
    const QString suffix = russian() ? "\u041c\u20bd" : "M\u20bd";
    EXPECT_TRUE(a.r_profit_m()->get().endsWith(suffix)) << a.r_profit_m()->get().toStdString();
    // A million is shown with one decimal, as "1.0" followed by the suffix.
    EXPECT_EQ(a._fmt_money(1000000), "1.0" + suffix);
}

// Hover turns an inactive label accent and returns it to text_dim on leave, while the active label
// stays accent after leave. Each left click passes its code to the callback, even for the current
// language. A right click passes nothing.
TEST_P(WindowTest, LanguageLabelsLightOnHoverAndCallTheSwitch) {
    QStringList calls;
    WindowUnderTest w(texts(), [&](const QString& lang) { calls << lang; });
    auto* ru_btn = w.root->findChild<QLabel*>(QStringLiteral("ru_btn"));
    auto* en_btn = w.root->findChild<QLabel*>(QStringLiteral("en_btn"));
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

    QTest::mouseClick(ru_btn, Qt::LeftButton);
    QTest::mouseClick(en_btn, Qt::LeftButton);
    QTest::mouseClick(active, Qt::LeftButton);  // the current language: still passed on
    // The calls arrive in click order: "ru", "en", then the active language's own code.
    EXPECT_EQ(calls, (QStringList{"ru", "en", QString::fromUtf8(texts().lang)}));
    QTest::mouseClick(en_btn, Qt::RightButton);
    EXPECT_EQ(calls.size(), 3);
}

// Without a callback, clicks and _switch_to leave the window open with its results intact, and
// hover still lights the label.
TEST_P(WindowTest, WithoutCallbackClicksDoNothingButHoverStillWorks) {
    WindowUnderTest w(texts());
    auto* en_btn = w.root->findChild<QLabel*>(QStringLiteral("en_btn"));
    auto* ru_btn = w.root->findChild<QLabel*>(QStringLiteral("ru_btn"));
    QTest::mouseClick(en_btn, Qt::LeftButton);
    QTest::mouseClick(ru_btn, Qt::LeftButton);
    w.probe._switch_to(QStringLiteral("en"));
    EXPECT_TRUE(w.root->isVisible());
    EXPECT_EQ(w.probe.r_roi()->get(), "631.8%");
    send_enter(en_btn);
    EXPECT_EQ(foreground_of(en_btn), qs(C.accent));
}

// A code that matches neither label dims both. A hover leaves ru dim afterwards, since neither
// label is active.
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

TEST_P(WindowTest, PassedLanguageCodeOverridesTheBuildDefault) {
    WindowUnderTest w(texts(), {}, QStringLiteral("en"));
    EXPECT_EQ(foreground_of(w.root->findChild<QLabel*>(QStringLiteral("en_btn"))), qs(C.accent));
    EXPECT_EQ(foreground_of(w.root->findChild<QLabel*>(QStringLiteral("ru_btn"))), qs(C.text_dim));
}

// Each click opens a new top-level child of the root instead of reusing one, so two clicks add two
// windows.
TEST_P(WindowTest, AboutLabelOpensAWindowOnEveryClick) {
    WindowUnderTest w(texts());
    auto* about = w.root->findChild<QLabel*>(QStringLiteral("about_btn"));
    auto windows = [&] {
        int count = 0;
        // Windows are counted with isWindow over every descendant of the root, so dialogs parented
        // to the root are included.
        for (QWidget* child : w.root->findChildren<QWidget*>()) count += child->isWindow();
        return count;
    };
    const int before = windows();
    send_enter(about);
    EXPECT_EQ(foreground_of(about), qs(C.accent));
    QTest::mouseClick(about, Qt::LeftButton);
    QTest::mouseClick(about, Qt::LeftButton);
    EXPECT_EQ(windows(), before + 2);
    send_leave(about);
    EXPECT_EQ(foreground_of(about), qs(C.text_dim));
}

// For root widths from 900 to 2400, the body is 60 pixels narrower than the root and split 45 to
// 55. Each panel is counted with its 8-pixel half of the 16-pixel gap.
TEST_P(WindowTest, BodyColumnsKeepTheRatio45To55) {
    WindowUnderTest w(texts());
    auto* body = w.root->findChild<QWidget*>(QStringLiteral("main"));
    auto* left = w.root->findChild<ScrollPanel*>(QStringLiteral("left"));
    auto* right = w.root->findChild<ScrollPanel*>(QStringLiteral("right"));
    for (int width : {900, 1160, 1600, 2400}) {
        w.root->resize(width, 760);
        QApplication::processEvents();
        const int body_width = body->width();
        EXPECT_EQ(body_width, width - 60);
        // Each column holds its panel and an 8-pixel gap toward the other panel.
        const double left_column = left->width() + 8;
        const double right_column = right->width() + 8;
        // The tolerance is 1.5 pixels as a fraction of the body width. At 900 the body is 840
        // wide, so the tolerance is about 0.0018.
        EXPECT_NEAR(left_column / (left_column + right_column), 0.45, 1.5 / body_width) << width;
        EXPECT_EQ(right->geometry().left() - left->geometry().right() - 1, 16);
        // The content is exactly as wide as the visible canvas.
        for (ScrollPanel* panel : {left, right}) {
            // The inner widget is as wide as the viewport, so nothing scrolls sideways. The
            // panel's own scrollbar is 8 pixels wide.
            EXPECT_EQ(panel->inner->width(), panel->canvas->viewport()->width());
            EXPECT_EQ(panel->sb->width(), 8);
        }
        // The two small cards share their row equally; the month card spans both.
        KivoAnalyzerProbe& a = w.probe;
        EXPECT_LE(std::abs(a.card_roi()->width() - a.card_pd()->width()), 1);
        // The month card spans both small cards plus the 8-pixel spacing between them.
        EXPECT_EQ(a.card_pm()->width(), a.card_roi()->width() + 8 + a.card_pd()->width());
    }
    // After resizing below the minimum, the root stays at least 900 by 600.
    w.root->resize(500, 300);
    QApplication::processEvents();
    EXPECT_GE(w.root->width(), 900);
    EXPECT_GE(w.root->height(), 600);
}

// The wheel only scrolls after the pointer has entered a panel's viewport. From then on, a wheel
// anywhere scrolls that panel by wheel_step(delta) tenths of its viewport height.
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
    // unit is the whole-pixel tenth, while the exact check truncates units * 0.1 * height. The two
    // can differ by up to one pixel per unit: with a height of 437, unit is 43 but two units move
    // 87.
    const int unit = height / 10;

    send_wheel(inside, -120);  // not bound yet: nothing moves
    EXPECT_EQ(bar->value(), 0);

    send_enter(left->canvas->viewport());
    const int middle = bar->maximum() / 2;
    struct Case {
        int delta;
        int units;
    };
    // Deltas of 60 and 119 move nothing, while -60 and -1 move one unit down, because the step
    // floors delta / 120 before negating it.
    for (const Case& c : {Case{120, -1}, Case{-120, 1}, Case{240, -2}, Case{60, 0}, Case{-60, 1},
                          Case{-1, 1}, Case{119, 0}, Case{-240, 2}}) {
        bar->setValue(middle);
        send_wheel(inside, c.delta);
        EXPECT_EQ(bar->value(), static_cast<int>(middle + c.units * 0.1 * height)) << c.delta;
        EXPECT_NEAR(bar->value() - middle, c.units * unit, std::abs(c.units)) << c.delta;
    }
    // sb is a separate scrollbar kept in step with the canvas's own scrollbar.
    EXPECT_EQ(left->sb->value(), bar->value());  // the panel's scrollbar follows

    // The view stays within the content.
    bar->setValue(0);
    // At the top a scroll up stays at 0, and at the bottom a scroll down stays at the maximum.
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
    // The event still goes to a widget in the left panel, yet the right panel moves. The panel is
    // chosen by the last enter, not by the event's target.
    send_wheel(inside, -120);
    EXPECT_EQ(bar->value(), middle);
    EXPECT_GT(right_bar->value(), 0);

    // Over the header: no panel bound, nothing scrolls.
    send_leave(right->canvas->viewport());
    const int right_before = right_bar->value();
    // With no panel entered, a wheel over the title scrolls neither panel.
    send_wheel(w.root->findChild<QLabel*>(QStringLiteral("title")), -120);
    EXPECT_EQ(bar->value(), middle);
    EXPECT_EQ(right_bar->value(), right_before);
}

// A wheel over a closed list scrolls the panel and keeps the selection at index 0, Facebook Ads.
// Once the list is open, its pop-up keeps the wheel.
TEST_P(WindowTest, WheelOverAListScrollsThePanelNotTheList) {
    WindowUnderTest w(texts());
    w.root->resize(900, 600);
    QApplication::processEvents();
    auto* left = w.root->findChild<ScrollPanel*>(QStringLiteral("left"));
    QComboBox* source = w.combos()[2];
    send_enter(left->canvas->viewport());
    const int runs = w.probe.evaluations();
    send_wheel(source, -120);
    EXPECT_EQ(source->currentIndex(), 0);
    EXPECT_GT(left->canvas->verticalScrollBar()->value(), 0);
    settle();
    EXPECT_GE(w.probe.evaluations(), runs);
    EXPECT_EQ(w.probe.v_source()->get(), "Facebook Ads");

    // An open list keeps its own wheel.
    QComboBox* vertical = w.combos()[1];
    vertical->showPopup();
    QApplication::processEvents();
    const int panel_before = left->canvas->verticalScrollBar()->value();
    // The wheel is sent to the open pop-up's viewport, and the panel must not move.
    send_wheel(vertical->view()->viewport(), -120);
    EXPECT_EQ(left->canvas->verticalScrollBar()->value(), panel_before);
    vertical->hidePopup();
}

// With the canvas left, a wheel over the panel's own scrollbar moves the view by the same
// wheel_step tenths as over the canvas, and both bars stay in step.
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

// wheel_step is minus delta / 120 rounded down. So 121 gives -1, -121 gives 2, -1 gives 1 and 0
// gives 0: any downward motion moves at least one step, while upward motion needs a full 120.
TEST(WheelStep, IsMinusTheDeltaFloorDividedBy120) {
    const std::pair<int, int> cases[] = {{120, -1}, {-120, 1}, {240, -2}, {-240, 2},
                                         {1, 0},    {119, 0},  {-1, 1},   {-119, 1},
                                         {0, 0},    {121, -1}, {-121, 2}, {360, -3}};
    for (const auto& [delta, step] : cases)
        EXPECT_EQ(ScrollPanel::wheel_step(delta), step) << delta;
}

// Destroying the window also destroys the WheelSlot and drops the run scheduled 100 ms after the
// write. The 200 ms wait passes that run's due time, and the wheel sent to another widget would
// otherwise reach a handler left behind.
TEST_P(WindowTest, DestroyedWindowLeavesNoPendingWork) {
    auto w = std::make_unique<WindowUnderTest>(texts());
    QPointer<KivoAnalyzer> window = w->window;
    // The WheelSlot is found under the root, so a QPointer to it shows whether it was deleted
    // along with the window.
    QPointer<WheelSlot> wheel = w->root->findChild<WheelSlot*>();
    ASSERT_FALSE(wheel.isNull());
    send_enter(w->root->findChild<ScrollPanel*>(QStringLiteral("left"))->canvas->viewport());
    w->probe.v_cpc()->set(QStringLiteral("7"));  // a run 100 ms from now
    w.reset();                                   // the window goes before it falls due
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(wheel.isNull());
    // Neither the pending run nor the application-wide wheel handler outlives the window
    // (under the address sanitizer a run on the destroyed window would be reported).
    QTest::qWait(200);
    QWidget other;
    send_wheel(&other, -120);
}

// Recalculating three times keeps the right panel scrolled to its bottom, so rebuilding the
// results does not reset the view.
TEST_P(WindowTest, RecalculationKeepsTheResultsPanelWhereItWasScrolled) {
    WindowUnderTest w(texts());
    w.root->resize(900, 600);
    QApplication::processEvents();
    auto* right = w.root->findChild<ScrollPanel*>(QStringLiteral("right"));
    QScrollBar* bar = right->canvas->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int bottom = bar->value();
    for (int i = 0; i < 3; ++i) {
        w.probe._calculate();
        QApplication::processEvents();
        EXPECT_EQ(bar->value(), bottom) << i;
    }
}
