// Construction of the main window: root set-up, the form's start values, the first results
// and the evaluations that start-up schedules.

#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>

#include "engine/engine.h"
#include "texts/window_texts.h"
#include "window/hover_tip.h"
#include "window/metric_card.h"
#include "window/risk_bar.h"
#include "window/verdict_block.h"
#include "window/widget_kit.h"
#include "window_fixture.h"

using engine::C;

TEST_P(WindowTest, RootIsSetUpAsTheProductWindow) {
    WindowUnderTest w(texts());
    EXPECT_EQ(w.root->windowTitle(), "Qor Lumet");
    EXPECT_EQ(w.root->size(), QSize(1160, 760));
    EXPECT_EQ(w.root->minimumSize(), QSize(900, 600));
    EXPECT_EQ(background_of(w.root.get()), qs(C.bg));
    EXPECT_TRUE(w.root->isVisible());
    EXPECT_EQ(w.window->parent(), w.root.get());
    // Destroyed after every widget of the root, so no widget outlives its variable.
    EXPECT_EQ(w.root->children().last(), w.window);
    EXPECT_EQ(w.probe.current_lang(), QString::fromUtf8(texts().lang));
}

// Builds a bare root and the window by hand, not through WindowUnderTest, so that a filter can
// watch the root's Show event and read what the ROI card holds at that moment.
TEST_P(WindowTest, RootIsShownOnlyWithTheFirstResultsInPlace) {
    auto root = std::make_unique<QWidget>();
    QString shown_roi;
    struct ShowSpy : QObject {
        QString* seen;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show) {
                auto* widget = static_cast<QWidget*>(watched);
                for (auto* card : widget->findChildren<MetricCard*>()) {
                    // The card's second label is its caption; only the card captioned ROI has its
                    // value recorded.
                    if (card->findChildren<QLabel*>().value(1)->text() == "ROI") {
                        *seen = card->value_label->text();
                    }
                }
                // "no cards" marks a show with no ROI value yet, while an empty string after the
                // test means no Show event came at all.
                if (seen->isEmpty()) *seen = QStringLiteral("no cards");
            }
            // Returning false lets the Show event reach the root as usual; the spy only looks.
            return false;
        }
    } spy;
    spy.seen = &shown_roi;
    root->installEventFilter(&spy);
    root->show();  // the launcher's root may even be shown already: the window hides it
    // Cleared after this show so that only a Show sent while or after the window is built counts.
    shown_roi.clear();
    new KivoAnalyzer(root.get(), texts());
    // 631.8% is the start values' ROI, so the root was shown only after the first evaluation
    // filled the cards.
    EXPECT_EQ(shown_roi, "631.8%");
    // Removed while spy and shown_roi still exist, since root is declared first and outlives both.
    root->removeEventFilter(&spy);
}

TEST_P(WindowTest, FormOpensWithItsStartValues) {
    WindowUnderTest w(texts());
    const EngineTexts& e = texts().engine;
    KivoAnalyzerProbe& a = w.probe;
    EXPECT_EQ(a.v_model()->get(), qs(e.models.per_click));
    EXPECT_EQ(a.v_cpc()->get(), "5");
    EXPECT_EQ(a.v_conv()->get(), "5");
    EXPECT_EQ(a.v_approve()->get(), "50");
    EXPECT_EQ(a.v_payout()->get(), "1400");
    EXPECT_EQ(a.v_clicks()->get(), "700");
    EXPECT_EQ(a.v_vertical()->get(), "E-commerce");
    EXPECT_EQ(a.v_source()->get(), "Facebook Ads");
    EXPECT_EQ(a.v_extra()->get(), "10");
    EXPECT_EQ(a.v_date()->get(), QDate::currentDate().toString("dd.MM.yyyy"));

    QStringList entries;
    for (QLineEdit* edit : w.entries()) entries << edit->text();
    // The seven entries run cpc, conv, approve, payout, clicks, extra, date, matching the field
    // order checked below.
    EXPECT_EQ(entries, (QStringList{"5", "5", "50", "1400", "700", "10", a.v_date()->get()}));

    const auto combos = w.combos();
    ASSERT_EQ(combos.size(), 3);
    QStringList models;
    for (int i = 0; i < combos[0]->count(); ++i) models << combos[0]->itemText(i);
    EXPECT_EQ(models, (QStringList{qs(e.models.per_click), qs(e.models.per_impressions),
                                   qs(e.models.per_lead), qs(e.models.per_action)}));
    // The lists' items follow the key order of these tables, so item i of a list is key i of its
    // table.
    const auto verticals = engine::VERTICALS(e).keys();
    const auto sources = engine::SOURCES(e).keys();
    // Counts are asserted first, so the loops below never index past a list's end.
    ASSERT_EQ(combos[1]->count(), 21);
    ASSERT_EQ(combos[2]->count(), 25);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(combos[1]->itemText(i), qs(verticals[i]));
    for (int i = 0; i < 25; ++i) EXPECT_EQ(combos[2]->itemText(i), qs(sources[i]));
    EXPECT_EQ(combos[0]->currentText(), qs(e.models.per_click));
    EXPECT_EQ(combos[1]->currentText(), "E-commerce");
    EXPECT_EQ(combos[2]->currentText(), "Facebook Ads");
}

TEST_P(WindowTest, FieldsCarryTheirLabelsAndHints) {
    WindowUnderTest w(texts());
    const WindowTexts& t = texts().window;
    const auto fields = w.root->findChildren<LabeledEntry*>();
    ASSERT_EQ(fields.size(), 7);
    const EntryFieldTexts expected[] = {t.cpc,    t.conv,  t.approve, t.payout,
                                        t.clicks, t.extra, t.date};
    for (int i = 0; i < 7; ++i) {
        const QStringList shown = label_texts(fields[i]);
        EXPECT_EQ(shown.value(0), QString::fromUtf8(expected[i].label));
        auto* marker = fields[i]->findChild<QLabel*>(QStringLiteral("tip_lbl"));
        // Every field but the seventh, the date, has a hint marker.
        EXPECT_EQ(marker != nullptr, i != 6) << "field " << i;
        if (!marker) continue;
        // The marker's tip shows the field's hint.
        send_enter(marker);
        auto* tip = marker->findChild<HoverTip*>();
        ASSERT_NE(tip->tip(), nullptr);
        EXPECT_EQ(tip->tip()->text(), QString::fromUtf8(expected[i].hint)) << "field " << i;
        // The leave ends this hover before the next field's marker is entered.
        send_leave(marker);
    }
    const auto combos = w.root->findChildren<LabeledCombo*>();
    ASSERT_EQ(combos.size(), 3);
    EXPECT_EQ(label_texts(combos[0]).value(0), QString::fromUtf8(t.model_label));
    EXPECT_EQ(label_texts(combos[1]).value(0), QString::fromUtf8(t.vertical_label));
    EXPECT_EQ(label_texts(combos[2]).value(0), QString::fromUtf8(t.source_label));
}

TEST_P(WindowTest, FirstResultsAreThoseOfTheStartValues) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    const bool ru = russian();
    // From the traced numbers: cost 3 850 a day, revenue 28 175, so profit 24 325 and ROI 24 325 /
    // 3 850 = 6.318, shown as 631.8%.
    EXPECT_EQ(a.r_roi()->get(), "631.8%");
    EXPECT_EQ(a.r_profit_d()->get(), "+24 325₽");
    // The monthly figure is 30 days of the daily profit: 24 325 × 30 = 729 750.
    EXPECT_EQ(a.r_profit_m()->get(), "+729 750₽");
    EXPECT_EQ(a.card_roi()->value_label->text(), "631.8%");
    EXPECT_EQ(a.card_pm()->value_label->text(), "+729 750₽");
    EXPECT_EQ(foreground_of(a.card_roi()->value_label), qs(C.green));
    EXPECT_EQ(foreground_of(a.card_pd()->value_label), qs(C.green));
    EXPECT_EQ(foreground_of(a.card_pm()->value_label), qs(C.green));

    EXPECT_EQ(a.risk_bar()->badge->text(), ru ? "Риск: 2/10" : "Risk: 2/10");
    EXPECT_EQ(background_of(a.risk_bar()->badge), qs(C.green));
    int lit = 0;
    // The number of dots in green is the risk score, here 2.
    for (QLabel* dot : a.risk_bar()->dots) lit += foreground_of(dot) == qs(C.green);
    EXPECT_EQ(lit, 2);
    EXPECT_EQ(foreground_of(a.risk_bar()->dots[1]), qs(C.green));

    EXPECT_EQ(a.rec_btn()->text(),
              ru ? "  ✓  Отлично — Запускайте!" : "  ✓  Excellent — Launch it!");
    EXPECT_EQ(background_of(a.rec_btn()), qs(C.green));
    // No child widgets in the warning frame means these start values raise no warning.
    EXPECT_TRUE(a.warn_frame()->findChildren<QWidget*>().isEmpty());

    const QStringList breakdown = label_texts(a.risk_detail_frame());
    if (ru) {
        EXPECT_EQ(breakdown, (QStringList{"Из чего складывается риск:", "  Вертикаль:", "2/10",
                                          "  Источник:", "1/6", "  Модерация:", "+0 (ок)",
                                          "  Финансовый:", "+0"}));
    } else {
        EXPECT_EQ(breakdown, (QStringList{"What contributes to risk:", "  Vertical:", "2/10",
                                          "  Source:", "1/6", "  Moderation:", "+0 (ok)",
                                          "  Financial:", "+0"}));
    }
    const auto rows = a.risk_detail_frame()->findChildren<QLabel*>();
    // Even-numbered labels hold the values; each risk component's value has its own colour.
    EXPECT_EQ(foreground_of(rows[2]), qs(C.accent));
    EXPECT_EQ(foreground_of(rows[4]), qs(C.accent2));
    EXPECT_EQ(foreground_of(rows[6]), qs(C.orange));
    EXPECT_EQ(foreground_of(rows[8]), qs(C.yellow));

    const QStringList factors = label_texts(a.factors_frame());
    if (ru) {
        EXPECT_EQ(
            factors,
            (QStringList{"Основные факторы:", "• Очень высокая рентабельность (>200%)",
                         "• Риск: низкий (2/10)", "• Быстрая окупаемость (≤1 дней)",
                         "\nРекомендации:", "• Запускайте с полным бюджетом, масштабируйте"}));
    } else {
        EXPECT_EQ(factors,
                  (QStringList{"Key factors:", "• Very high profitability (>200%)",
                               "• Risk: low (2/10)", "• Fast payback (≤1 days)",
                               "\nRecommendations:", "• Launch with full budget, scale up"}));
    }

    const QStringList details = label_texts(a.details_frame());
    if (ru) {
        EXPECT_EQ(details,
                  (QStringList{"Окупаемость:", "0.2 дней", "Модель оплаты:", "CPC - За клики",
                               "Вертикаль:", "E-commerce", "Источник:", "Facebook Ads",
                               "Затраты/день:", "3 850₽", "Доход/день:", "28 175₽",
                               "Лидов/день:", "40.2", "Апрув/день:", "20.1"}));
    } else {
        EXPECT_EQ(details, (QStringList{"Payback:", "0.2 days", "Payment model:", "CPC - Per click",
                                        "Vertical:", "E-commerce", "Source:", "Facebook Ads",
                                        "Cost/day:", "3 850₽", "Revenue/day:", "28 175₽",
                                        "Leads/day:", "40.2", "Approved/day:", "20.1"}));
    }
    EXPECT_EQ(a.r_payback()->get(), ru ? "0.2 дней" : "0.2 days");
}

// Builds the window and counts engine evaluations over time: one during construction, then three
// more that arrive later through the event loop.
TEST_P(WindowTest, StartUpEvaluatesOnceThenThreeMoreTimes) {
    { WindowUnderTest warm_up(texts()); }  // fonts and styles are loaded once per process
    QElapsedTimer clock;
    clock.start();
    WindowUnderTest w(texts());
    // The first evaluation runs inside the constructor, before any event is processed.
    EXPECT_EQ(w.probe.evaluations(), 1);
    QCoreApplication::processEvents();
    // Only checked when the machine was fast enough; under 90 ms the later evaluations are not due
    // yet.
    if (clock.elapsed() < 90) {
        EXPECT_EQ(w.probe.evaluations(), 1);  // not yet due
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.probe.evaluations() >= 4; }, 2000));
    // The three later evaluations are not all done before 100 ms have passed.
    EXPECT_GE(clock.elapsed(), 100);
    QTest::qWait(150);
    // A further 150 ms without a fifth evaluation shows that start-up schedules exactly three
    // more.
    EXPECT_EQ(w.probe.evaluations(), 4);
    // The repeated evaluations leave the first result unchanged.
    EXPECT_EQ(w.probe.r_roi()->get(), "631.8%");
}

// Built without a language code, the window accents the label of the language its text set
// carries.
TEST_P(WindowTest, WithoutLanguageCodeTheBuildsOwnLabelIsAccented) {
    WindowUnderTest w(texts());
    auto* ru_btn = w.root->findChild<QLabel*>(QStringLiteral("ru_btn"));
    auto* en_btn = w.root->findChild<QLabel*>(QStringLiteral("en_btn"));
    EXPECT_EQ(ru_btn->text(), "🇷🇺 Русский");
    EXPECT_EQ(en_btn->text(), "🇬🇧 English");
    // The Russian label is in the accent colour only for the Russian set, and the English label
    // only for the English one.
    EXPECT_EQ(foreground_of(ru_btn), qs(russian() ? C.accent : C.text_dim));
    EXPECT_EQ(foreground_of(en_btn), qs(russian() ? C.text_dim : C.accent));
}

TEST_P(WindowTest, HeaderTexts) {
    WindowUnderTest w(texts());
    const WindowTexts& t = texts().window;
    EXPECT_EQ(w.root->findChild<QLabel*>(QStringLiteral("title"))->text(), "Qor Lumet");
    EXPECT_EQ(w.root->findChild<QLabel*>(QStringLiteral("about_btn"))->text(),
              QString::fromUtf8(t.about_label));
    // The subtitle and the two section headings are looked up among all labels of the root,
    // wherever they sit.
    EXPECT_TRUE(label_texts(w.root.get()).contains(QString::fromUtf8(t.subtitle)));
    EXPECT_TRUE(label_texts(w.root.get()).contains(QString::fromUtf8(t.input_heading)));
    EXPECT_TRUE(label_texts(w.root.get()).contains(QString::fromUtf8(t.results_heading)));
}

// Each test runs once with the Russian set and once with the English set; language_name gives each
// run its name.
INSTANTIATE_TEST_SUITE_P(BothLanguages, WindowTest,
                         ::testing::Values(&ru_text_set(), &en_text_set()), language_name);
