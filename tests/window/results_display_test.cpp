// How one evaluation is shown, fed with hand-made results.

#include <QLayout>
#include <QPointer>
#include <cmath>

#include "engine/engine.h"
#include "tests/engine/start_values.h"
#include "texts/window_texts.h"
#include "window/metric_card.h"
#include "window/risk_bar.h"
#include "window/verdict_block.h"
#include "window/widget_kit.h"
#include "window_fixture.h"

using engine::C;

namespace {

// The result of the form's start values, to be varied by each case.
engine::OfferResult start_result(const TextSet& texts) {
    // The model name comes from the language's own texts, so each language run starts from its own
    // engine result.
    return engine::calculate(engine_test::start_values(std::string(texts.engine.models.per_click)),
                             texts.engine);
}

}  // namespace

// Runs once per text set, as instantiated at the end of the file. Each test gets a fresh window
// and base result, so one test's changes never reach another.
class ResultsDisplayTest : public WindowTest {
  protected:
    void SetUp() override {
        w = std::make_unique<WindowUnderTest>(texts());
        base = start_result(texts());
    }
    // Gives the tests access to the window's widgets and to _update_results through the probe.
    KivoAnalyzerProbe& a() { return w->probe; }
    QString unit() const { return QString::fromUtf8(texts().window.payback_unit); }

    std::unique_ptr<WindowUnderTest> w;
    engine::OfferResult base;
};

TEST_P(ResultsDisplayTest, ProfitSignAndColour) {
    struct Case {
        double profit_day;
        const char* day;
        const char* month;
        std::string_view colour;
    };
    // Month is day × 30: -0.4 gives -12₽, and 50000 gives 1 500 000, which takes the million form
    // +1.5М₽. Zero and negative zero both show +0₽ in red. Only a positive profit is green, even
    // 0.4, which reads +0₽.
    const Case cases[] = {
        {0, "+0₽", "+0₽", C.red},
        {-0.4, "-0₽", "-12₽", C.red},
        {-0.0, "+0₽", "+0₽", C.red},  // no "+-0"
        {0.4, "+0₽", "+12₽", C.green},
        {-1500, "-1 500₽", "-45 000₽", C.red},
        {50000, "+50 000₽", "+1.5\u041c\u20bd", C.green},
    };
    for (const Case& c : cases) {
        engine::OfferResult r = base;
        r.profit_day = c.profit_day;
        r.profit_month = c.profit_day * 30;
        a()._update_results(r);
        EXPECT_EQ(a().r_profit_d()->get(), QString::fromUtf8(c.day)) << c.profit_day;
        QString month = QString::fromUtf8(c.month);
        // English texts expect a Latin M in place of character 0x041C in the million suffix.
        if (!russian()) month.replace(QChar(0x041C), QChar('M'));
        EXPECT_EQ(a().r_profit_m()->get(), month) << c.profit_day;
        EXPECT_EQ(foreground_of(a().card_pd()->value_label), qs(c.colour)) << c.profit_day;
        EXPECT_EQ(foreground_of(a().card_pm()->value_label), qs(c.colour)) << c.profit_day;
    }
}

TEST_P(ResultsDisplayTest, RoiTextAndColour) {
    // Colour follows the unrounded ROI: 100.04 is green though it reads 100.0%. Exactly 100 and
    // small positives such as 0.01 are yellow, and zero and below are red. -12.25 rounds to even
    // as -12.2%.
    const std::tuple<double, const char*, std::string_view> cases[] = {
        {100, "100.0%", C.yellow}, {100.04, "100.0%", C.green}, {0, "0.0%", C.red},
        {0.01, "0.0%", C.yellow},  {-12.25, "-12.2%", C.red},   {631.8181, "631.8%", C.green},
        {-0.04, "-0.0%", C.red}};
    for (const auto& [roi, text, colour] : cases) {
        engine::OfferResult r = base;
        r.roi = roi;
        a()._update_results(r);
        EXPECT_EQ(a().r_roi()->get(), text) << roi;
        EXPECT_EQ(a().card_roi()->value_label->text(), text) << roi;
        EXPECT_EQ(foreground_of(a().card_roi()->value_label), qs(colour)) << roi;
    }
}

TEST_P(ResultsDisplayTest, PaybackDays) {
    // 999 days or more show ∞, while 998.96 is below that limit and reads 999.0 with the unit.
    // Index 1 of the details labels is the value cell of the first row.
    const std::pair<double, QString> cases[] = {{999, "∞"},
                                                {1000, "∞"},
                                                {1e300, "∞"},
                                                {0.1864, "0.2" + unit()},
                                                {998.96, "999.0" + unit()},
                                                {-5, "-5.0" + unit()},
                                                {0, "0.0" + unit()}};
    for (const auto& [days, text] : cases) {
        engine::OfferResult r = base;
        r.payback_days = days;
        a()._update_results(r);
        EXPECT_EQ(a().r_payback()->get(), text) << days;
        EXPECT_EQ(label_texts(a().details_frame()).value(1), text) << days;
    }
}

TEST_P(ResultsDisplayTest, VerdictBlockTakesTextAndColourFromTheResult) {
    engine::OfferResult r = base;
    r.rec_icon = "↗";
    r.rec_text = "Some verdict";
    r.rec_color = std::string(C.accent2);
    a()._update_results(r);
    // The icon and text are padded with two spaces on each side, and the block keeps the plain
    // arrow cursor.
    EXPECT_EQ(a().rec_btn()->text(), "  ↗  Some verdict");
    EXPECT_EQ(background_of(a().rec_btn()), qs(C.accent2));
    EXPECT_EQ(foreground_of(a().rec_btn()), "#ffffff");
    EXPECT_EQ(a().rec_btn()->cursor().shape(), Qt::ArrowCursor);
}

TEST_P(ResultsDisplayTest, BreakdownColoursFollowTheLabels) {
    engine::OfferResult r = base;
    r.risk_breakdown.push_back({"Other", "7"});
    a()._update_results(r);
    const auto labels = a().risk_detail_frame()->findChildren<QLabel*>();
    // Eleven labels: the caption first, then a key and value label per entry, with the added
    // "Other" pair last at 9 and 10. Index 2, the first value, is bold at 8 points.
    ASSERT_EQ(labels.size(), 11);
    EXPECT_EQ(labels[9]->text(), "  Other:");
    EXPECT_EQ(foreground_of(labels[9]), qs(C.text_mute));
    EXPECT_EQ(foreground_of(labels[10]), qs(C.text));
    EXPECT_EQ(labels[2]->font().pointSize(), 8);
    EXPECT_TRUE(labels[2]->font().bold());

    r.risk_breakdown.clear();
    a()._update_results(r);
    // With no entries, only the caption remains.
    EXPECT_EQ(label_texts(a().risk_detail_frame()),
              QStringList{QString::fromUtf8(texts().window.breakdown_caption)});
}

TEST_P(ResultsDisplayTest, RecommendationCaptionOnlyWithRecommendations) {
    engine::OfferResult r = base;
    r.recommendations.clear();
    r.factors = {"one", "two"};
    a()._update_results(r);
    // Without recommendations, the frame holds the caption and one bulleted line per factor.
    EXPECT_EQ(label_texts(a().factors_frame()),
              (QStringList{QString::fromUtf8(texts().window.factors_caption), "• one", "• two"}));
    r.recommendations = {std::string(300, 'w') + " end"};
    a()._update_results(r);
    const auto labels = a().factors_frame()->findChildren<QLabel*>();
    // The factors caption, two factors, the recommendations caption and the one recommendation
    // make five labels. Only the long recommendation wraps.
    ASSERT_EQ(labels.size(), 5);
    EXPECT_EQ(labels[3]->text(), QString::fromUtf8(texts().window.recommendations_caption));
    EXPECT_EQ(foreground_of(labels[3]), qs(C.accent2));
    EXPECT_TRUE(labels[4]->wordWrap());
    EXPECT_FALSE(labels[1]->wordWrap());
}

TEST_P(ResultsDisplayTest, DetailsTableHasEightAlternatingRows) {
    a()._update_results(base);
    // Only direct children count as rows, so the two labels inside each row are not counted again.
    const auto rows = a().details_frame()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 8);
    for (int i = 0; i < 8; ++i) {
        // Rows alternate, starting with the card colour at row 0.
        EXPECT_EQ(background_of(rows[i]), qs(i % 2 == 0 ? C.card : C.panel)) << i;
        const auto cells = rows[i]->findChildren<QLabel*>();
        ASSERT_EQ(cells.size(), 2);
        EXPECT_EQ(foreground_of(cells[0]), qs(C.text_dim));
        EXPECT_EQ(foreground_of(cells[1]), qs(C.text));
        EXPECT_TRUE(cells[1]->font().bold());
    }
}

TEST_P(ResultsDisplayTest, RepeatedCallsRebuildWithoutAccumulating) {
    engine::OfferResult banned = base;
    banned.restriction = engine::kBanned;
    banned.warnings = {"w1", "w2"};
    // Counts every descendant object, so widgets left over or duplicated by earlier calls would
    // change the count.
    auto count = [](QWidget* container) { return container->findChildren<QObject*>().size(); };

    a()._update_results(banned);
    const qsizetype warn = count(a().warn_frame()), breakdown = count(a().risk_detail_frame()),
                    factors = count(a().factors_frame()), details = count(a().details_frame());
    // QPointer turns null if the row widget is deleted, which tells a rebuild apart from a refill.
    QPointer<QWidget> old_row = a().details_frame()->findChildren<QWidget*>().value(0);
    for (int i = 0; i < 5; ++i) a()._update_results(banned);
    EXPECT_EQ(count(a().warn_frame()), warn);
    EXPECT_EQ(count(a().risk_detail_frame()), breakdown);
    EXPECT_EQ(count(a().factors_frame()), factors);
    EXPECT_EQ(count(a().details_frame()), details);
    // Two warnings still give one layout item: the box that holds them.
    EXPECT_EQ(a().warn_frame()->layout()->count(), 1);
    EXPECT_EQ(a().risk_detail_frame()->layout()->count(), 1);
    EXPECT_EQ(a().details_frame()->layout()->count(), 8);
    // Filled in place: the same rows show the same lines again.
    EXPECT_FALSE(old_row.isNull());

    a()._update_results(base);  // no warnings: the box goes
    EXPECT_TRUE(a().warn_frame()->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(a().warn_frame()->layout()->count(), 0);
}

namespace {

// What the labels of `container` show, in the order they were made: text, colour, font, size.
QStringList shown_lines(QWidget* container) {
    // Joining these values per label lets two containers be compared label by label in creation
    // order.
    QStringList lines;
    for (const QLabel* label : container->findChildren<QLabel*>()) {
        const QSize size = label->sizeHint();
        lines << QStringLiteral("%1|%2|%3|%4x%5")
                     .arg(label->text(), foreground_of(label), label->font().key())
                     .arg(size.width())
                     .arg(size.height());
    }
    return lines;
}

}  // namespace

TEST_P(ResultsDisplayTest, FilledInPlaceShowsWhatABuildAnewShows) {
    engine::OfferResult warned = base;
    warned.warnings = {"short", std::string(200, 'w') + " wrapped"};
    engine::OfferResult changed = warned;  // the same lines, every text and colour different
    changed.warnings = {std::string(90, 'x') + " longer", "w"};
    changed.risk_breakdown = {{"Other", "+12"}, {"B", "9/10"}, {"C", "x"}, {"D", "y"}};
    changed.factors = {"a much longer first factor line", "b", "c"};
    changed.recommendations = {std::string(120, 'r') + " more"};
    changed.model = "CPA - model with a long name";
    changed.leads_day = 12345.25;
    changed.payback_days = 999;

    a()._update_results(warned);
    QWidget* const containers[] = {a().warn_frame(), a().risk_detail_frame(), a().factors_frame(),
                                   a().details_frame()};
    // QPointer lets the comparison below see whether any label was deleted and replaced.
    QList<QPointer<QLabel>> before;
    for (QWidget* container : containers)
        for (QLabel* label : container->findChildren<QLabel*>()) before << label;
    a()._update_results(changed);
    QList<QLabel*> after;
    for (QWidget* container : containers) after << container->findChildren<QLabel*>();
    ASSERT_EQ(after.size(), before.size());
    // The same label objects, in the same order, must now carry the new texts.
    for (qsizetype i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i].data()) << i;

    // A second window that shows `changed` in containers built anew (it showed lines of
    // another number before).
    WindowUnderTest fresh(texts());
    engine::OfferResult other_shape = changed;
    other_shape.warnings.clear();
    other_shape.risk_breakdown.pop_back();
    other_shape.factors.pop_back();
    // Showing other_shape first gives the fresh window fewer lines in each container, so its
    // update to changed must add labels rather than only refill them.
    fresh.probe._update_results(other_shape);
    fresh.probe._update_results(changed);
    EXPECT_EQ(shown_lines(a().warn_frame()), shown_lines(fresh.probe.warn_frame()));
    EXPECT_EQ(shown_lines(a().risk_detail_frame()), shown_lines(fresh.probe.risk_detail_frame()));
    EXPECT_EQ(shown_lines(a().factors_frame()), shown_lines(fresh.probe.factors_frame()));

    // The details table always has its eight rows: each refilled label is as large as a new
    // label with its text, font and margins.
    const QStringList details = label_texts(a().details_frame());
    // Eight rows of a key and a value each. [1] is ∞ since payback_days is 999, [3] is the model,
    // and [13] is leads_day 12345.25 rounded to even as 12345.2.
    ASSERT_EQ(details.size(), 16);
    EXPECT_EQ(details[1], QStringLiteral("\u221e"));
    EXPECT_EQ(details[3], "CPA - model with a long name");
    EXPECT_EQ(details[13], "12345.2");
    for (QLabel* label : a().details_frame()->findChildren<QLabel*>()) {
        // A label made new with the same text, font and margins gives the size that the refilled
        // label must report.
        QLabel* made =
            make_static_label(nullptr, label->text(), "#000000", "#000000", label->font());
        made->setContentsMargins(label->contentsMargins());
        EXPECT_EQ(label->sizeHint(), made->sizeHint()) << label->text().toStdString();
        delete made;
    }
}

TEST_P(ResultsDisplayTest, NonFiniteFiguresStillShowSomething) {
    engine::OfferResult r = base;
    // A not-a-number ROI still gives some text and shows red, while an infinite profit shows
    // green.
    r.roi = NAN;
    r.profit_day = INFINITY;
    r.profit_month = INFINITY;
    r.cost_day = NAN;
    a()._update_results(r);
    EXPECT_FALSE(a().r_roi()->get().isEmpty());
    EXPECT_EQ(foreground_of(a().card_roi()->value_label), qs(C.red));
    EXPECT_EQ(foreground_of(a().card_pd()->value_label), qs(C.green));
}

// language_name names each instance after its text set.
INSTANTIATE_TEST_SUITE_P(BothLanguages, ResultsDisplayTest,
                         ::testing::Values(&ru_text_set(), &en_text_set()), language_name);
