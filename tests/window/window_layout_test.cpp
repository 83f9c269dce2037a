// Where the main window puts things: the header row, the separator line, the body, and the
// gaps between the blocks of the two panels, at several window sizes.

#include <QLabel>
#include <QScrollArea>
#include <cstdlib>

#include "texts/window_texts.h"
#include "window/metric_card.h"
#include "window/risk_bar.h"
#include "window/scroll_panel.h"
#include "window/verdict_block.h"
#include "window_fixture.h"

namespace {

// `widget`'s rectangle in the coordinates of `root`.
QRect in_root(const QWidget* root, const QWidget* widget) {
    return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size());
}

QLabel* label_with_text(const QWidget* root, const QString& text) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() == text) return label;
    }
    return nullptr;
}

const QSize kSizes[] = {{900, 600}, {1160, 760}, {1700, 1000}};

}  // namespace

TEST_P(WindowTest, HeaderSeparatorAndBodyStandWhereTheirMarginsPutThem) {
    WindowUnderTest w(texts());
    QWidget* root = w.root.get();
    auto named = [root](const char* name) {
        auto* found = root->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    QWidget* titles = named("hdr_titles");
    QWidget* langs = named("lang_frame");
    QWidget* about = named("about_btn");
    QWidget* ru = named("ru_btn");
    QWidget* en = named("en_btn");
    QWidget* title = named("title");
    QWidget* line = named("separator");
    QWidget* body = named("main");
    QWidget* hdr_row = titles->parentWidget();
    QWidget* hdr = hdr_row->parentWidget();
    QWidget* bar = label_with_text(langs, QStringLiteral("|"));
    QWidget* subtitle = label_with_text(titles, QString::fromUtf8(texts().window.subtitle));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(subtitle, nullptr);

    // Made in the order title block, language labels, About label.
    QList<QWidget*> made;
    for (QObject* child : hdr_row->children()) {
        if (child->isWidgetType()) made << static_cast<QWidget*>(child);
    }
    EXPECT_EQ(made, (QList<QWidget*>{titles, langs, about}));

    for (const QSize size : kSizes) {
        root->resize(size);
        QApplication::processEvents();
        const auto at = [root](const QWidget* widget) { return in_root(root, widget); };
        const QRect h = at(hdr), l = at(langs), a = at(about), t = at(titles), s = at(line);
        const QRect b = at(body);
        SCOPED_TRACE(size.width());

        EXPECT_EQ(h.top(), 20);
        EXPECT_EQ(h.left(), 30);
        EXPECT_EQ(h.width(), size.width() - 60);
        // Top right: the language labels against the right margin, the About label 10 pixels
        // left of them (so that it does not run into the flag), both 2 pixels below the
        // header's top.
        EXPECT_EQ(l.right(), size.width() - 31);
        EXPECT_EQ(l.top(), 22);
        EXPECT_EQ(a.top(), 22);
        EXPECT_EQ(a.right() + 1 + 10, l.left());
        EXPECT_EQ(at(bar).left(), at(ru).right() + 1 + 10);
        EXPECT_EQ(at(en).left(), at(bar).right() + 1 + 10);
        // The title block is centred in the width left of the About label's 15-pixel margin.
        const int space_left = t.left() - 30;
        const int space_right = (a.left() - 15) - (t.right() + 1);
        EXPECT_LE(std::abs(space_left - space_right), 1);
        EXPECT_GE(space_left, 0);
        EXPECT_EQ(at(subtitle).top(), at(title).bottom() + 1 + 4);
        // A one-pixel line 30 pixels in from each edge, 14 below the header and 14 above the
        // body; the body reaches 20 pixels above the window's bottom.
        EXPECT_EQ(s.left(), 30);
        EXPECT_EQ(s.width(), size.width() - 60);
        EXPECT_EQ(s.height(), 1);
        EXPECT_EQ(s.top(), h.bottom() + 1 + 14);
        EXPECT_EQ(b.top(), s.bottom() + 1 + 14);
        EXPECT_EQ(b.bottom(), size.height() - 21);
        EXPECT_EQ(b.left(), 30);
        EXPECT_EQ(b.width(), size.width() - 60);
    }
}

TEST_P(WindowTest, PanelBlocksKeepTheirGaps) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    const WindowTexts& t = texts().window;
    auto* left = w.root->findChild<ScrollPanel*>(QStringLiteral("left"));
    auto* right = w.root->findChild<ScrollPanel*>(QStringLiteral("right"));
    QWidget* input_heading = label_with_text(left->inner, QString::fromUtf8(t.input_heading));
    QWidget* results_heading = label_with_text(right->inner, QString::fromUtf8(t.results_heading));
    QWidget* results_sub = label_with_text(right->inner, QString::fromUtf8(t.results_subheading));
    QWidget* verdict_caption = label_with_text(right->inner, QString::fromUtf8(t.verdict_caption));
    ASSERT_TRUE(input_heading && results_heading && results_sub && verdict_caption);
    const QList<QLineEdit*> entries = w.entries();
    const QList<QComboBox*> combos = w.combos();
    ASSERT_EQ(entries.size(), 7);
    ASSERT_EQ(combos.size(), 3);
    // The form's ten fields, top to bottom, as their labelled widgets.
    const QList<QWidget*> fields = {combos[0]->parentWidget(),  entries[0]->parentWidget(),
                                    entries[1]->parentWidget(), entries[2]->parentWidget(),
                                    entries[3]->parentWidget(), entries[4]->parentWidget(),
                                    combos[1]->parentWidget(),  combos[2]->parentWidget(),
                                    entries[5]->parentWidget(), entries[6]->parentWidget()};

    for (const QSize size : kSizes) {
        w.root->resize(size);
        QApplication::processEvents();
        SCOPED_TRACE(size.width());
        const auto in_left = [&](const QWidget* widget) { return in_root(left->inner, widget); };
        const auto in_right = [&](const QWidget* widget) { return in_root(right->inner, widget); };

        // Input panel: heading area 18 from the top and sides, fields 12 apart (6 above and
        // 6 below each), the first 8 + 6 below the heading area, the last 6 + 18 above the
        // content's end.
        EXPECT_EQ(in_left(input_heading).top(), 18);
        EXPECT_EQ(in_left(input_heading).left(), 18);
        const QRect heading_area = in_left(input_heading->parentWidget());
        EXPECT_EQ(in_left(fields[0]).top(), heading_area.bottom() + 1 + 8 + 6);
        for (int i = 0; i < fields.size(); ++i) {
            const QRect field = in_left(fields[i]);
            EXPECT_EQ(field.left(), 18) << i;
            EXPECT_EQ(field.width(), left->inner->width() - 36) << i;
            if (i > 0) {
                EXPECT_EQ(field.top(), in_left(fields[i - 1]).bottom() + 1 + 12) << i;
            }
        }
        EXPECT_EQ(left->inner->height(),
                  std::max(in_left(fields.back()).bottom() + 1 + 6 + 18, left->canvas->height()));

        // Results panel, top to bottom: (upper widget, lower widget, gap between them).
        const std::tuple<const QWidget*, const QWidget*, int> gaps[] = {
            {results_heading, results_sub, 2},
            {results_sub, a.card_roi(), 12},
            {a.card_roi(), a.card_pm(), 4 + 8},
            {a.card_pm(), a.risk_bar(), 10},
            {a.risk_bar(), verdict_caption, 10},
            {verdict_caption, a.rec_btn(), 4},
            {a.rec_btn(), a.warn_frame(), 10},
            {a.warn_frame(), a.risk_detail_frame(), 6},
            {a.risk_detail_frame(), a.factors_frame(), 8},
            {a.factors_frame(), a.details_frame(), 10},
        };
        EXPECT_EQ(in_right(results_heading).top(), 18);
        EXPECT_EQ(in_right(results_heading).left(), 18);
        for (const auto& [upper, lower, gap] : gaps) {
            EXPECT_EQ(in_right(lower).top(), in_right(upper).bottom() + 1 + gap)
                << upper->metaObject()->className() << " / " << lower->metaObject()->className();
        }
        // The full-width blocks stand 18 pixels in from both sides.
        const QWidget* const blocks[] = {a.card_pm(),       a.risk_bar(),
                                         a.rec_btn(),       a.risk_detail_frame(),
                                         a.factors_frame(), a.details_frame()};
        for (const QWidget* block : blocks) {
            EXPECT_EQ(in_right(block).left(), 18);
            EXPECT_EQ(in_right(block).width(), right->inner->width() - 36);
        }
    }
}

namespace {

// Columns of `image` holding a pixel of `ink` colour (to within a little antialiasing).
std::pair<int, int> ink_columns(const QImage& image, QColor ink) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) +
                    std::abs(c.blue() - ink.blue()) <
                60) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

}  // namespace

TEST_P(WindowTest, AtTheSmallestSizeNothingIsCutOff) {
    WindowUnderTest w(texts());
    KivoAnalyzerProbe& a = w.probe;
    w.root->resize(900, 600);
    w.root->show();
    QApplication::processEvents();

    // Every label of the input panel's heading shows all of its text: on one line where it
    // fits, else broken into lines as tall as they need.
    auto* left = w.root->findChild<ScrollPanel*>(QStringLiteral("left"));
    const QString subheading = QString::fromUtf8(texts().window.input_subheading);
    QLabel* sub = label_with_text(left->inner, subheading);
    ASSERT_NE(sub, nullptr);
    const int one_line = sub->fontMetrics().horizontalAdvance(subheading);
    if (one_line > sub->width()) {
        EXPECT_TRUE(sub->wordWrap());
        EXPECT_GE(sub->height(), sub->heightForWidth(sub->width()));
        EXPECT_GE(sub->height(), 2 * sub->fontMetrics().lineSpacing() - 1);
    }
    EXPECT_LE(in_root(w.root.get(), sub).right(), in_root(w.root.get(), left->canvas).right());

    // Long figures (a huge loss shown in millions, a ROI of ten digits) keep every character
    // inside their card: no ink at the label's edges.
    a.v_payout()->set(QStringLiteral("-123456789012"));
    a._calculate();
    QApplication::processEvents();
    for (MetricCard* card : {a.card_roi(), a.card_pd(), a.card_pm()}) {
        QLabel* value = card->value_label;
        SCOPED_TRACE(value->text().toStdString());
        ASSERT_GT(value->text().size(), 10);
        EXPECT_LE(value->width(), card->contentsRect().width());
        const QImage shot = value->grab().toImage();
        const auto [first, last] = ink_columns(shot, value->palette().color(QPalette::WindowText));
        EXPECT_GT(first, 0) << "figure runs into the left edge";
        EXPECT_LT(last, shot.width() - 1) << "figure cut off at the right edge";
        EXPECT_GE(last - first, shot.width() / 2);               // not shrunk more than it needs
        EXPECT_EQ(value->height(), value->sizeHint().height());  // the card keeps its height
    }
}
