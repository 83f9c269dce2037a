// The main window recalculating: one run after every write, bad input, whole clicks, the
// moderation warnings and the builds' million suffix.

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>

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
    // Each entry is text, foreground and background joined by "|". Two equal lists therefore mean
    // no text or colour changed and no label was added or removed.
    QStringList all;
    auto* right = a.root()->findChild<ScrollPanel*>(QStringLiteral("right"));
    for (const QLabel* label : right->inner->findChildren<QLabel*>()) {
        all << label->text() + "|" + foreground_of(label) + "|" + background_of(label);
    }
    all << a.rec_btn()->text() + "|" + background_of(a.rec_btn());
    return all;
}

// Waits for the three evaluations that start-up schedules.
void settle_start_up(const KivoAnalyzerProbe& a) {
    // Polls for up to two seconds until the evaluation counter reaches four.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.evaluations() >= 4; }, 2000));
}

}  // namespace

TEST_P(WindowTest, EveryWriteSchedulesOneRunAfter100Ms) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    settle_start_up(a);
    const int before = a.evaluations();

    QElapsedTimer clock;
    clock.start();
    // The write schedules a run but does not evaluate on the spot.
    a.v_payout()->set(QStringLiteral("1400"));  // unchanged value: still a run
    EXPECT_EQ(a.evaluations(), before);
    QTest::qWait(40);
    // The not-yet-due check runs only when less than 90 ms has passed, because a slow wait could
    // reach the 100 ms due time.
    if (clock.elapsed() < 90) {
        EXPECT_EQ(a.evaluations(), before);  // not yet due
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.evaluations() == before + 1; }, 2000));

    // Choosing the entry a list already shows writes again.
    QComboBox* source = w.combos()[2];
    // Emitting activated with the current index writes the same value back to the variable.
    emit source->activated(source->currentIndex());
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.evaluations() == before + 2; }, 2000));
    // After the settling wait the count is still before + 2, so neither write produced an extra
    // run.
    settle();
    EXPECT_EQ(a.evaluations(), before + 2);
}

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
    // The Delete and the two typed characters make three writes: "", "1" and "10".
    QTest::keyClick(cpc, Qt::Key_Delete);  // emptying the field is a write as well
    QTest::keyClicks(cpc, "10");
    EXPECT_EQ(a.v_cpc()->get(), "10");
    // Checked only when the typing took under 90 ms, since otherwise the first run may already be
    // due.
    if (clock.elapsed() < 90) {
        EXPECT_EQ(a.evaluations(), before);  // nothing runs within the 100 ms
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.evaluations() >= before + 3; }, 2000));
    settle();
    // Three writes, three runs, each 100 ms after its keystroke: all read the final "10".
    EXPECT_EQ(a.evaluations(), before + 3);
    // 700 clicks at 10 with 10 % extra: cost 7700, profit 20475 a day.
    EXPECT_EQ(a.r_profit_d()->get(), "+20 475₽");
}

TEST_P(WindowTest, NotANumberLeavesEveryResultAsItWas) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    settle_start_up(a);
    const QStringList before = shown_results(a);
    // value(0) gives null when there are no children, so the identity check holds even for an
    // empty frame.
    QWidget* first_detail_row = a.details_frame()->findChildren<QWidget*>().value(0);
    const int runs = a.evaluations();

    // Each field in turn gets every bad string and is then restored, so later fields are checked
    // against a valid form.
    for (ObservableVar* field :
         {a.v_cpc(), a.v_conv(), a.v_approve(), a.v_payout(), a.v_clicks(), a.v_extra()}) {
        const QString good = field->get();
        // The bad strings are empty, letters, a comma decimal, two points, and "inf". Not one of
        // them counts as an evaluation.
        for (const char* bad : {"", "abc", "5,5", "1.2.3", "inf"}) {
            field->set(QString::fromUtf8(bad));
            a._calculate();
            EXPECT_EQ(shown_results(a), before) << bad;
            // Not even rebuilt: the same row widget is still there.
            EXPECT_EQ(a.details_frame()->findChildren<QWidget*>().value(0), first_detail_row);
        }
        field->set(good);
    }
    EXPECT_EQ(a.evaluations(), runs);

    // With every field valid again, one direct calculation counts exactly one run.
    a.v_cpc()->set(QStringLiteral("6"));
    a._calculate();
    EXPECT_EQ(a.evaluations(), runs + 1);
    EXPECT_EQ(a.r_profit_d()->get(), "+23 555₽");  // 28175 - 700 * 6 * 1.1
}

TEST_P(WindowTest, LaunchDateAndResultWritesScheduleNothing) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    settle_start_up(a);
    const int runs = a.evaluations();
    // The launch date and the result variables are not wired to the scheduler.
    a.v_date()->set(QStringLiteral("not a date at all"));
    a.r_roi()->set(QStringLiteral("x"));
    settle();
    EXPECT_EQ(a.evaluations(), runs);
    a._calculate();  // any date text: the evaluation still runs
    EXPECT_EQ(a.evaluations(), runs + 1);
    // The calculation overwrites the "x" that was written into the ROI result.
    EXPECT_EQ(a.r_roi()->get(), "631.8%");
}

TEST_P(WindowTest, ClicksAreCutToAWholeNumber) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    const QString cost = russian() ? "Затраты/день:" : "Cost/day:";
    auto shown_cost = [&] {
        const QStringList details = label_texts(a.details_frame());
        // The value label follows its caption in label_texts order. A missing caption gives
        // indexOf -1 and value(0), so the check fails on a mismatch rather than crashing.
        return details.value(details.indexOf(cost) + 1);
    };
    // 7.9 is cut to 7, not rounded to 8, which would have cost 44.
    a.v_clicks()->set(QStringLiteral("7.9"));
    a._calculate();
    EXPECT_EQ(shown_cost(), "38₽");  // 7 clicks * 5 * 1.1 is exactly 38.5: a tie, to even
    a.v_clicks()->set(QStringLiteral("-3"));
    a._calculate();
    EXPECT_EQ(shown_cost(), "-16₽");  // exactly -16.5, to even
}

TEST_P(WindowTest, BannedSourceShowsARedWarningBox) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    const EngineTexts& e = texts().engine;
    // With the default source, Facebook Ads, the gambling vertical is banned.
    a.v_vertical()->set(qs(e.verticals.gambling));
    a._calculate();

    // FindDirectChildrenOnly counts only the boxes placed straight into the warning frame, not
    // frames nested inside them.
    const auto boxes = a.warn_frame()->findChildren<RingFrame*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(background_of(boxes[0]), qs(C.red));
    EXPECT_EQ(boxes[0]->ring_colour(), qs(C.red));
    const auto lines = boxes[0]->findChildren<QLabel*>();
    ASSERT_EQ(lines.size(), 3);
    for (QLabel* line : lines) {
        EXPECT_EQ(foreground_of(line), "#ffffff");
        EXPECT_EQ(background_of(line), qs(C.red));
        // Each line is at most 380 pixels plus 20 of slack.
        EXPECT_LE(line->width(), 380 + 20);
        // A wrapped line gets the height of all its lines.
        EXPECT_GE(line->height(), line->heightForWidth(line->width()));
    }
    EXPECT_TRUE(lines[0]->text().startsWith(russian() ? "🚫 ЗАПРЕЩЕНО: Facebook Ads"
                                                      : "🚫 BANNED: Facebook Ads"));
    EXPECT_EQ(a.rec_btn()->text(), russian() ? "  ✗  Запуск невозможен — смените источник"
                                             : "  ✗  Launch impossible — change source");
    EXPECT_EQ(background_of(a.rec_btn()), qs(C.red));
    // The ban pushes the risk to 8/10 with a red badge, and the risk detail lists the +4 for the
    // ban.
    EXPECT_EQ(a.risk_bar()->badge->text(), russian() ? "Риск: 8/10" : "Risk: 8/10");
    EXPECT_EQ(background_of(a.risk_bar()->badge), qs(C.red));
    EXPECT_TRUE(
        label_texts(a.risk_detail_frame()).contains(russian() ? "+4 (бан)" : "+4 (banned)"));
}

TEST_P(WindowTest, RestrictedSourceShowsABrownWarningBox) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    const EngineTexts& e = texts().engine;
    a.v_vertical()->set(qs(e.verticals.bookmakers));  // restricted on Facebook Ads, grey
    a._calculate();
    const auto boxes = a.warn_frame()->findChildren<RingFrame*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(boxes.size(), 1);
    // A restricted vertical gives a brown box with an orange ring and light orange text, instead
    // of the banned red.
    EXPECT_EQ(background_of(boxes[0]), "#7c3404");
    EXPECT_EQ(boxes[0]->ring_colour(), qs(C.orange));
    const auto lines = boxes[0]->findChildren<QLabel*>();
    ASSERT_EQ(lines.size(), 3);
    for (QLabel* line : lines) EXPECT_EQ(foreground_of(line), "#fed7aa");
    EXPECT_TRUE(lines[0]->text().startsWith("⚠️"));

    // Back to a white vertical: the box goes.
    a.v_vertical()->set(QStringLiteral("E-commerce"));
    a._calculate();
    EXPECT_TRUE(a.warn_frame()->findChildren<QWidget*>().isEmpty());
}

TEST_P(WindowTest, MillionSuffixIsTheBuildsOwn) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    // A payout of 5000 makes the monthly profit large enough to be shown in millions.
    a.v_payout()->set(QStringLiteral("5000"));
    a._calculate();
    // The suffix is a Cyrillic or a Latin capital M followed by the ruble sign, depending on the
    // texts.
    const QString suffix = russian() ? "\u041c\u20bd" : "M\u20bd";
    EXPECT_TRUE(a.r_profit_m()->get().endsWith(suffix)) << a.r_profit_m()->get().toStdString();
    // One million formats with one decimal place: "1.0" plus the suffix.
    EXPECT_EQ(a._fmt_money(1000000), "1.0" + suffix);
}
