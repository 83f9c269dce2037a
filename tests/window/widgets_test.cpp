// The form's labelled fields, the hover tip, the metric card and the risk bar.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <memory>
#include <stdexcept>

#include "engine/palette.h"
#include "texts/text_set.h"
#include "texts/window_texts.h"
#include "window/dark_entry.h"
#include "window/hover_tip.h"
#include "window/labeled_fields.h"
#include "window/metric_card.h"
#include "window/observable_var.h"
#include "window/risk_bar.h"
#include "window/theme.h"
#include "window/widget_kit.h"
#include "window_test_support.h"

using engine::C;

// A hint adds a marker label named tip_lbl that owns a HoverTip. Without a hint, neither the
// marker nor a HoverTip exists. Both fields share one variable, so the entry starts with the
// variable's "5".
TEST(LabeledEntry, HintGivesAMarkerWithATip) {
    QWidget parent;
    ObservableVar var(QStringLiteral("5"));
    LabeledEntry with_hint(&parent, QStringLiteral("Price *"), &var, QStringLiteral("A hint"));
    LabeledEntry without_hint(&parent, QStringLiteral("Date"), &var);

    // The marker is found by its object name. Renaming tip_lbl in the field breaks this lookup and
    // every hover test below.
    auto* marker = with_hint.findChild<QLabel*>(QStringLiteral("tip_lbl"));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->text(), " \u24d8");
    EXPECT_EQ(foreground_of(marker), qs(C.text_mute));
    // Before any hover, the WhatsThisCursor on the marker is the only sign that a hint exists.
    EXPECT_EQ(marker->cursor().shape(), Qt::WhatsThisCursor);
    EXPECT_EQ(without_hint.findChild<QLabel*>(QStringLiteral("tip_lbl")), nullptr);
    EXPECT_EQ(without_hint.findChildren<HoverTip*>().size(), 0);
    EXPECT_EQ(with_hint.findChild<QLineEdit*>(QStringLiteral("entry"))->text(), "5");
}

// The entry writes each keystroke to the variable unchanged. Commas, letters and spaces all land
// in it, so checking for a number is left to whoever reads the variable.
TEST(LabeledEntry, TakesAnyTextWithoutValidating) {
    QWidget parent;
    ObservableVar var(QStringLiteral("5"));
    LabeledEntry field(&parent, QStringLiteral("Price"), &var);
    auto* entry = field.findChild<QLineEdit*>(QStringLiteral("entry"));
    entry->setFocus();
    // Selecting everything first makes the typed text replace the starting "5" instead of being
    // added to it.
    entry->selectAll();
    QTest::keyClicks(entry, "a,b 5,5");
    EXPECT_EQ(var.get(), "a,b 5,5");
}

// tip() stays null until the pointer enters the marker. Entering makes a frameless top-level
// label, and leaving deletes that label rather than hiding it.
TEST(HoverTip, OpensAtOnceBesideThePointerAndClosesOnLeave) {
    QWidget parent;
    ObservableVar var;
    LabeledEntry field(&parent, QStringLiteral("Price"), &var, QStringLiteral("Short hint"));
    auto* marker = field.findChild<QLabel*>(QStringLiteral("tip_lbl"));
    auto* tip = marker->findChild<HoverTip*>();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->tip(), nullptr);

    // With the pointer at (300, 200) on entry, the tip is placed 10 pixels right and 10 pixels
    // down, at (310, 210).
    send_enter(marker, QPoint(300, 200));
    QLabel* window = tip->tip();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), QPoint(310, 210));
    EXPECT_EQ(window->text(), "Short hint");
    EXPECT_EQ(background_of(window), qs(C.card2));
    EXPECT_EQ(foreground_of(window), qs(C.text_dim));

    // A QPointer turns null when its QLabel is deleted, so it proves that the leave destroyed the
    // window instead of only hiding it.
    QPointer<QLabel> guard(window);
    send_leave(marker);
    EXPECT_EQ(tip->tip(), nullptr);
    EXPECT_TRUE(guard.isNull());
    send_leave(marker);  // nothing open: nothing happens
    EXPECT_EQ(tip->tip(), nullptr);
}

// The hint wraps at 200 pixels. The window may be at most 16 pixels wider than that and must be at
// least three text lines high, so a long hint grows downward rather than sideways.
TEST(HoverTip, LongHintWrapsAt200Pixels) {
    QWidget parent;
    ObservableVar var;
    const QString long_hint = QStringLiteral(
        "A rather long explanation of the field that cannot possibly fit on one line of two "
        "hundred pixels");
    LabeledEntry field(&parent, QStringLiteral("Price"), &var, long_hint);
    auto* marker = field.findChild<QLabel*>(QStringLiteral("tip_lbl"));
    send_enter(marker, QPoint(0, 0));
    QLabel* window = marker->findChild<HoverTip*>()->tip();
    ASSERT_NE(window, nullptr);
    // The line height is taken from the tip window's own font, so the check still holds if the
    // tip's font size changes.
    const int line = QFontMetrics(window->font()).height();
    EXPECT_LE(window->width(), 200 + 16);
    EXPECT_GE(window->height(), 3 * line);
}

// A second enter with no leave between must delete the first tip window. Only one QLabel may
// remain under the marker, or each repeated enter would leave a window behind.
TEST(HoverTip, ASecondEnterDoesNotLeaveAnOrphanTip) {
    QWidget parent;
    ObservableVar var;
    LabeledEntry field(&parent, QStringLiteral("Price"), &var, QStringLiteral("Hint"));
    auto* marker = field.findChild<QLabel*>(QStringLiteral("tip_lbl"));
    send_enter(marker, QPoint(10, 10));
    QPointer<QLabel> first = marker->findChild<HoverTip*>()->tip();
    send_enter(marker, QPoint(20, 20));
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(marker->findChildren<QLabel*>().size(), 1);
}

// Whatever the variable held before, building the combo writes the first entry exactly once. This
// includes an empty string and a value that is not in the list. The listener records every write,
// so a second write, or keeping the old value, fails the check.
TEST(LabeledCombo, WritesItsFirstEntryOnceWhateverTheVariableHeld) {
    for (const char* start : {"a", "zzz", ""}) {
        QWidget parent;
        ObservableVar var(QString::fromUtf8(start));
        QStringList writes;
        // The listener is attached before the combo is built, so it also sees the write the
        // constructor makes.
        var.add_write_listener([&] { writes << var.get(); });
        LabeledCombo field(&parent, QStringLiteral("List"), &var, {"a", "b", "c"});
        EXPECT_EQ(writes, QStringList{"a"}) << start;
        auto* cb = field.findChild<QComboBox*>(QStringLiteral("cb"));
        EXPECT_EQ(cb->currentText(), "a");
    }
}

// The combo keeps its entries in the order given and cannot be edited, so the variable can only
// receive one of these entries through the list.
TEST(LabeledCombo, IsReadOnlyAndListsItsEntriesInOrder) {
    QWidget parent;
    ObservableVar var;
    const QStringList values{"CPC", "CPM", "CPL", "CPA"};
    LabeledCombo field(&parent, QStringLiteral("Model"), &var, values);
    auto* cb = field.findChild<QComboBox*>(QStringLiteral("cb"));
    EXPECT_FALSE(cb->isEditable());
    QStringList shown;
    for (int i = 0; i < cb->count(); ++i) shown << cb->itemText(i);
    EXPECT_EQ(shown, values);
    EXPECT_EQ(cb->font().pointSize(), 10);
}

// A one-line label draws its text from the layout it was sized by, with the pixels QLabel
// draws: in its own size, taller (the text centred by a fraction of a pixel), at the top or
// bottom, with margins, too narrow for its text, and in a colour it was given later.
TEST(StaticLabel, PaintsItsTextAsAQLabelDoes) {
    // Each of these 6 texts is painted in each of the 7 forms below, for 42 image comparisons. The
    // set covers Cyrillic, bold, a single symbol, trailing spaces and emoji.
    const struct {
        int points;
        FontStyle style;
        const char* text;
    } texts[] = {
        {8, FontStyle::normal, "Детальная оценка перспективности оффера"},
        {9, FontStyle::bold, "Модель оплаты *"},
        {10, FontStyle::normal, "\u25cf"},
        {10, FontStyle::normal, "Professional tool  "},
        {12, FontStyle::bold, "📈  Analysis results"},
        {9, FontStyle::normal, "🇷🇺 Русский"},
    };
    const struct {
        QSize extra;
        QMargins margins;
        Qt::Alignment alignment;
    } forms[] = {
        {{0, 0}, {}, Qt::AlignLeft | Qt::AlignVCenter},
        {{7, 3}, {}, Qt::AlignLeft | Qt::AlignVCenter},
        {{0, 4}, {1, 0, 1, 0}, Qt::AlignLeft | Qt::AlignVCenter},
        {{5, 9}, {8, 4, 8, 4}, Qt::AlignLeft | Qt::AlignTop},
        {{0, 5}, {}, Qt::AlignLeft | Qt::AlignBottom},
        {{-20, 0}, {}, Qt::AlignLeft | Qt::AlignVCenter},
        {{-4, 0}, {1, 0, 1, 0}, Qt::AlignLeft | Qt::AlignVCenter},
    };
    // The font is built once per text and shared by the plain and fixed label in every form.
    for (const auto& t : texts) {
        const QFont font = ui_font("Segoe UI", t.points, t.style);
        const QString text = QString::fromUtf8(t.text);
        for (const auto& form : forms) {
            std::unique_ptr<QLabel> plain(make_label(nullptr, text, "#c0c8d0", "#101828", font));
            std::unique_ptr<QLabel> fixed(
                make_static_label(nullptr, text, "#c0c8d0", "#101828", font));
            // Both labels get the same margins, alignment, size and later colour, so any pixel
            // difference can only come from how each one paints its text.
            for (QLabel* label : {plain.get(), fixed.get()}) {
                label->setContentsMargins(form.margins);
                label->setAlignment(form.alignment);
                // Both labels are sized from the plain label's hint plus the form's extra. A
                // negative extra such as -20 makes the label narrower than its text, which checks
                // clipping.
                label->resize(plain->sizeHint() + form.extra);
                // Painting once before the colour change, then comparing after it, checks that a
                // colour set later still reaches a label that has already laid out its text.
                label->grab();
                set_foreground(label, "#22c55e");
            }
            // QImage equality compares every pixel, so even a one-pixel shift from the vertical
            // centring fails here. The message names the text and the extra size of the failing
            // form.
            EXPECT_TRUE(fixed->grab().toImage() == plain->grab().toImage())
                << t.text << " " << form.extra.width() << "x" << form.extra.height();
        }
    }
}

// The list is as large as QComboBox makes a list sized to no contents with room for an icon
// (the form gives it its width), whatever its entries, and makes no pop-up until it is first
// opened; then the pop-up lists the entries in the list's font.
TEST(LabeledCombo, IsSizedWithoutItsEntriesAndMakesItsPopUpWhenFirstOpened) {
    QWidget window;
    // Both dark style sheets are stored as properties on the window that holds the combos, before
    // either field is made.
    window.setProperty(kDarkComboStyle, dark_combobox_style());
    window.setProperty(kDarkComboPopupStyle, dark_combobox_popup_style());
    ObservableVar short_var, long_var;
    const QStringList values{"CPC", "A much longer entry than the others", "CPA"};
    // One list has a single entry and the other a much longer entry. Their size hints must match,
    // so the field's width comes from the form and not from its entries.
    auto* short_field = new LabeledCombo(&window, QStringLiteral("Model"), &short_var, {"A"});
    auto* field = new LabeledCombo(&window, QStringLiteral("Model"), &long_var, values);
    auto* short_cb = short_field->findChild<QComboBox*>(QStringLiteral("cb"));
    auto* cb = field->findChild<QComboBox*>(QStringLiteral("cb"));
    window.show();
    const QSize size_hint = cb->sizeHint();
    EXPECT_EQ(size_hint, short_cb->sizeHint());
    EXPECT_EQ(cb->minimumSizeHint(), size_hint);
    // No item view exists under the combo before the first showPopup, so building many lists
    // creates no pop-ups.
    EXPECT_TRUE(cb->findChildren<QAbstractItemView*>().isEmpty());

    cb->showPopup();
    QAbstractItemView* view = cb->view();
    EXPECT_TRUE(view->isVisible());
    // The pop-up view and its window both use the combo's font, so the open list matches the
    // closed one.
    EXPECT_EQ(view->font(), cb->font());
    EXPECT_EQ(view->window()->font(), cb->font());
    EXPECT_EQ(view->model()->rowCount(), values.size());
    cb->hidePopup();

    // Under AdjustToMinimumContentsLengthWithIcon, QComboBox's own hints equal the stored hint.
    // This is how the test pins down the size the field reports.
    cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    EXPECT_EQ(cb->QComboBox::sizeHint(), size_hint);
    EXPECT_EQ(cb->QComboBox::minimumSizeHint(), size_hint);
}

// The entry field draws itself through its style and palette as a line edit under this style
// sheet would: the same size and, with or without a selection, the same pixels.
TEST(DarkEntry, LooksAndSizesAsALineEditUnderTheFieldsStyleSheet) {
    // DarkEntry is compared with a frameless QLineEdit under a style sheet built from the same
    // palette colours. The sheet sets background, text, selection, a one-pixel border, and 7 by 4
    // pixels of padding.
    QWidget window;
    window.resize(400, 200);
    auto* entry = new DarkEntry(&window);
    auto* sheet_field = new QLineEdit(&window);
    sheet_field->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; selection-background-color: %3;"
                       " selection-color: %2; border: 1px solid %4; padding: 7px 4px; }")
            .arg(qs(C.input_bg), qs(C.text), qs(C.select), qs(C.border)));
    sheet_field->setFrame(false);
    // Both fields get the same font and text, so their sizes and pixels can only differ in how
    // each one draws.
    for (QLineEdit* field : {static_cast<QLineEdit*>(entry), sheet_field}) {
        field->setFont(ui_font("Segoe UI", 10));
        field->setText(QStringLiteral("1400.5"));
    }
    window.show();
    // The hints are compared while the window is shown, after both fields are polished with their
    // style.
    EXPECT_EQ(entry->sizeHint(), sheet_field->sizeHint());
    EXPECT_EQ(entry->minimumSizeHint(), sheet_field->minimumSizeHint());
    // The pixels are checked without and then with a selection of three characters from position
    // 1. The sheet gives the selection its own background and text colours.
    for (const bool selected : {false, true}) {
        for (QLineEdit* field : {static_cast<QLineEdit*>(entry), sheet_field}) {
            // Both fields take the sheet field's size hint, so the image comparison is never
            // skewed by size.
            field->resize(sheet_field->sizeHint());
            if (selected) field->setSelection(1, 3);
        }
        EXPECT_TRUE(entry->grab().toImage() == sheet_field->grab().toImage()) << selected;
    }
}

// The ring of frames and entry fields: the pixels of an outline drawn with a one-pixel pen.
TEST(RingFrame, RingHasThePixelsOfAOnePixelOutline) {
    // The sizes include 2 by 2 and rectangles one pixel wide or high, where an outline's sides
    // overlap.
    for (const QSize size :
         {QSize(40, 30), QSize(2, 2), QSize(3, 7), QSize(7, 3), QSize(1, 4), QSize(4, 1)}) {
        // Each image leaves a 2-pixel black margin around the rectangle, so a ring pixel drawn
        // outside it also shows as a difference.
        QImage filled(size + QSize(4, 4), QImage::Format_RGB32);
        // QImage copies share their data until one is written. The fills below give each image its
        // own pixels.
        QImage outlined = filled;
        filled.fill(Qt::black);
        outlined.fill(Qt::black);
        const QRect rect(QPoint(2, 2), size);
        {
            QPainter painter(&filled);
            draw_ring(painter, rect, qcolor(C.border));
        }
        {
            QPainter painter(&outlined);
            painter.setPen(qcolor(C.border));
            // With a one-pixel pen, drawRect of a QRect covers one extra pixel to the right and
            // below. The rectangle is therefore shrunk by one on those sides to outline exactly
            // its own pixels.
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
        }
        EXPECT_TRUE(filled == outlined) << size.width() << "x" << size.height();
    }
}

// Without a colour argument the value is drawn in "#a855f7". Passing true as the last argument
// raises the value font from 18 to 22 points.
TEST(MetricCard, DefaultColourIsAccentAndBigMeansLargerType) {
    QWidget parent;
    ObservableVar value(QStringLiteral("\u2014"));
    MetricCard plain(&parent, QStringLiteral("ROI"), &value);
    MetricCard big(&parent, QStringLiteral("Month"), &value, C.green, true);
    EXPECT_EQ(foreground_of(plain.value_label), "#a855f7");
    EXPECT_EQ(foreground_of(big.value_label), qs(C.green));
    EXPECT_EQ(plain.value_label->font().pointSize(), 18);
    EXPECT_EQ(big.value_label->font().pointSize(), 22);
    EXPECT_TRUE(plain.value_label->font().bold());
    EXPECT_EQ(plain.ring_colour(), qs(C.border));
    EXPECT_EQ(background_of(&plain), qs(C.card));
}

// The value label follows its variable: a set shows at once, with no event-loop turn in between.
TEST(MetricCard, ShowsEveryNewValueAtOnce) {
    QWidget parent;
    ObservableVar value(QStringLiteral("\u2014"));
    MetricCard card(&parent, QStringLiteral("ROI"), &value);
    EXPECT_EQ(card.value_label->text(), "\u2014");
    value.set(QStringLiteral("12.5%"));
    EXPECT_EQ(card.value_label->text(), "12.5%");
    EXPECT_TRUE(label_texts(&card).contains("ROI"));
}

// Each risk bar test runs once per text set, because the badge prefix and the caption come from
// the texts.
class RiskBarTest : public ::testing::TestWithParam<const TextSet*> {};

TEST_P(RiskBarTest, StartsOnAccentWithNoDotLit) {
    QWidget parent;
    const WindowTexts& texts = GetParam()->window;
    RiskBar bar(&parent, texts);
    // Before any score is set, the badge reads the prefix and "0/10" on the accent colour, not on
    // the green a zero score gets.
    EXPECT_EQ(bar.badge->text(), QString::fromUtf8(texts.risk_badge_prefix) + "0/10");
    EXPECT_EQ(background_of(bar.badge), qs(C.accent));
    EXPECT_EQ(foreground_of(bar.badge), "#ffffff");
    ASSERT_EQ(bar.dots.size(), 10u);
    for (QLabel* dot : bar.dots) {
        EXPECT_EQ(dot->text(), "\u25cf");
        EXPECT_EQ(foreground_of(dot), qs(C.text_mute));
    }
    EXPECT_TRUE(label_texts(&bar).contains(QString::fromUtf8(texts.risk_caption)));
}

TEST_P(RiskBarTest, ScoreSetsBadgeColourAndLitDots) {
    QWidget parent;
    const WindowTexts& texts = GetParam()->window;
    RiskBar bar(&parent, texts);
    struct Case {
        double score;
        int shown;
        std::string_view colour;
    };
    // The shown value is the score with its fraction dropped, kept within 0 to 10. So 7.9 shows 7,
    // 15 and 1e30 show 10, and -3 and -0.5 show 0. Scores below 4 are green, 4 up to below 7
    // yellow, and 7 and above red.
    const Case cases[] = {{0, 0, C.green},    {3, 3, C.green},    {4, 4, C.yellow},
                          {6, 6, C.yellow},   {7, 7, C.red},      {10, 10, C.red},
                          {15, 10, C.red},    {-3, 0, C.green},   {7.9, 7, C.red},
                          {3.99, 3, C.green}, {-0.5, 0, C.green}, {1e30, 10, C.red}};
    // One bar is reused for every case, so each set_risk must also dim the dots that an earlier,
    // higher score lit.
    for (const Case& c : cases) {
        bar.set_risk(c.score);
        EXPECT_EQ(bar.badge->text(),
                  QString::fromUtf8(texts.risk_badge_prefix) + QString::number(c.shown) + "/10")
            << c.score;
        EXPECT_EQ(background_of(bar.badge), qs(c.colour)) << c.score;
        // The first shown dots take the badge colour and the rest go back to muted. A score of 4
        // lights dots 0 to 3.
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(foreground_of(bar.dots[i]), i < c.shown ? qs(c.colour) : qs(C.text_mute))
                << c.score << " dot " << i;
        }
    }
    bar.set_risk(7);  // the whole-number form used by the window
    EXPECT_EQ(background_of(bar.badge), qs(C.red));
}

// A NaN score throws std::invalid_argument with "score" in its message, and the bar keeps what the
// previous score set.
TEST_P(RiskBarTest, RefusesAScoreThatIsNoNumber) {
    QWidget parent;
    RiskBar bar(&parent, GetParam()->window);
    // Setting 5 first lets the last check see that the rejected call left the bar unchanged.
    bar.set_risk(5);
    try {
        bar.set_risk(std::nan(""));
        FAIL() << "NaN was accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("score"), std::string::npos);
    }
    EXPECT_EQ(bar.badge->text(), QString::fromUtf8(GetParam()->window.risk_badge_prefix) + "5/10");
}

// The name generator labels each instance with the text set's lang code, so a failure shows which
// language it ran in.
INSTANTIATE_TEST_SUITE_P(BothLanguages, RiskBarTest,
                         ::testing::Values(&ru_text_set(), &en_text_set()),
                         [](const auto& param_info) {
                             return std::string(param_info.param->lang);
                         });

// The rounded_up height may add one pixel over a QLabel, and only for the 8- and 12-point fonts in
// these cases. The default height must match QLabel in both hints.
TEST(StaticLabel, IsAsLargeAsAQLabelWithTheSameTextOrRoundsUpForTheResultsPanel) {
    // Some sizes (8 and 12 points here) have line heights with a fraction; the results panel's
    // lines round those up one pixel, every other fixed label is as large as a QLabel.
    const struct {
        int points;
        FontStyle style;
        const char* text;
        int rounded_up_extra;
    } cases[] = {
        {8, FontStyle::normal, "Детальная оценка перспективности оффера", 1},
        {9, FontStyle::bold, "Модель оплаты *", 0},
        {10, FontStyle::normal, "\u25cf", 0},
        {12, FontStyle::bold, "🖩  Параметры анализа", 1},
        {12, FontStyle::bold, "📈  Analysis results", 1},
        {9, FontStyle::normal, "🇷🇺 Русский", 0},
        {20, FontStyle::bold, "Qor Lumet", 0},
    };
    for (const auto& c : cases) {
        // The 20-point case uses Georgia and every other case uses Segoe UI.
        const QFont font = ui_font(c.points >= 20 ? "Georgia" : "Segoe UI", c.points, c.style);
        const QString text = QString::fromUtf8(c.text);
        std::unique_ptr<QLabel> plain(make_label(nullptr, text, "#ffffff", "#000000", font));
        std::unique_ptr<QLabel> fixed(make_static_label(nullptr, text, "#ffffff", "#000000", font));
        std::unique_ptr<QLabel> rounded(make_static_label(nullptr, text, "#ffffff", "#000000", font,
                                                          StaticLabel::Height::rounded_up));
        EXPECT_EQ(fixed->sizeHint(), plain->sizeHint()) << c.text;
        EXPECT_EQ(fixed->minimumSizeHint(), plain->minimumSizeHint()) << c.text;
        // rounded_up_extra is the height the rounded-up mode adds over the plain label: 1 or 0,
        // never a change of width.
        EXPECT_EQ(rounded->sizeHint(), plain->sizeHint() + QSize(0, c.rounded_up_extra)) << c.text;
    }
}
