// The drop-down lists and entry fields as drawn: field, border and focus colours, and the
// pop-up list's colours and font.

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QSet>

#include "engine/palette.h"
#include "window/dark_entry.h"
#include "window/widget_kit.h"
#include "window_fixture.h"

using engine::C;

namespace {

QColor pixel(QWidget* widget, int x, int y) { return widget->grab().toImage().pixelColor(x, y); }

// Within a few steps of `expected` in each channel (the style may shade a row slightly).
bool near(const QColor& colour, std::string_view expected) {
    const QColor want = qcolor(expected);
    return std::abs(colour.red() - want.red()) <= 4 &&
           std::abs(colour.green() - want.green()) <= 4 &&
           std::abs(colour.blue() - want.blue()) <= 4;
}

void focus(QWidget* root, QWidget* widget) {
    root->activateWindow();
    QApplication::setActiveWindow(root);
    widget->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

}  // namespace

TEST_P(WindowTest, ListFieldKeepsItsColoursAndLightsItsBorderOnFocus) {
    WindowUnderTest w(texts());
    QComboBox* list = w.combos()[1];
    const int mid = list->height() / 2;
    EXPECT_EQ(pixel(list, 0, mid).name(), qs(C.border));
    EXPECT_EQ(pixel(list, 3, 3).name(), qs(C.input_bg));
    // The arrow button on the right, in the accent colour on `card`.
    const QImage image = list->grab().toImage();
    bool accent_arrow = false;
    for (int x = list->width() - 20; x < list->width() - 1; ++x) {
        accent_arrow |= image.pixelColor(x, mid).name() == qs(C.accent);
    }
    EXPECT_TRUE(accent_arrow);
    EXPECT_EQ(image.pixelColor(list->width() - 4, 3).name(), qs(C.card));

    focus(w.root.get(), list);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(pixel(list, 0, mid).name(), qs(C.accent));
    EXPECT_EQ(pixel(list, 3, 3).name(), qs(C.input_bg));
}

// The one border goes round the text and the arrow button alike: every pixel of the field's
// outer edge, also beside and above the button, is the border colour, and all of it turns to
// the accent on focus (a ring closed on the right).
TEST_P(WindowTest, ListFieldsBorderGoesRoundTheArrowButtonAndClosesOnFocus) {
    WindowUnderTest w(texts());
    QComboBox* list = w.combos()[1];
    auto edge_colours = [list] {
        const QImage image = list->grab().toImage();
        QSet<QString> colours;
        const int right = image.width() - 1, bottom = image.height() - 1;
        auto look = [&](int x, int y) { colours << image.pixelColor(x, y).name(); };
        for (int x = 0; x <= right; ++x) {
            look(x, 0);
            look(x, bottom);
        }
        for (int y = 0; y <= bottom; ++y) {
            look(0, y);
            look(right, y);
        }
        return colours;
    };
    EXPECT_EQ(edge_colours(), QSet<QString>{qs(C.border)});
    // Inside the border, the button keeps its own colour.
    EXPECT_EQ(pixel(list, list->width() - 4, 3).name(), qs(C.card));

    focus(w.root.get(), list);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(edge_colours(), QSet<QString>{qs(C.accent)});
}

TEST_P(WindowTest, EntryFieldShowsItsFocusRing) {
    WindowUnderTest w(texts());
    QLineEdit* entry = w.entries()[0];
    const int mid = entry->height() / 2;
    EXPECT_EQ(pixel(entry, 0, mid).name(), qs(C.border));
    EXPECT_EQ(pixel(entry, entry->width() - 3, mid).name(), qs(C.input_bg));
    auto accent_inside = [&] {
        const QImage image = entry->grab().toImage();
        int count = 0;
        for (int x = 2; x < image.width() - 2; ++x) {
            for (int y = 3; y < image.height() - 3; ++y) {
                count += image.pixelColor(x, y).name() == qs(C.accent);
            }
        }
        return count;
    };
    EXPECT_EQ(accent_inside(), 0);  // no cursor without the focus
    focus(w.root.get(), entry);
    ASSERT_TRUE(entry->hasFocus());
    EXPECT_EQ(pixel(entry, 0, mid).name(), qs(C.accent));
    // The insertion cursor: an accent line inside the field.
    auto* dark = static_cast<DarkEntry*>(entry);
    ASSERT_TRUE(dark->cursor_shown());
    EXPECT_GE(accent_inside(), 8);
}

TEST_P(WindowTest, OpenedListShowsTextOnInputBackgroundAndTheChosenRowOnSelect) {
    WindowUnderTest w(texts());
    QComboBox* list = w.combos()[1];
    list->showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->font().family(), list->font().family());
    EXPECT_EQ(view->font().pointSize(), 10);
    const QImage image = view->grab().toImage();
    const QRect chosen = view->visualRect(list->model()->index(0, 0));
    const QRect other = view->visualRect(list->model()->index(3, 0));
    const QColor chosen_colour = image.pixelColor(chosen.center().x() + 40, chosen.center().y());
    EXPECT_TRUE(near(chosen_colour, C.select)) << chosen_colour.name().toStdString();
    EXPECT_EQ(image.pixelColor(other.right() - 2, other.center().y()).name(), qs(C.input_bg));
    // Somewhere in the row's text, the text colour.
    bool text_colour = false;
    for (int x = other.left(); x < other.left() + 60; ++x) {
        for (int y = other.top(); y <= other.bottom(); ++y) {
            text_colour |= image.pixelColor(x, y).name() == qs(C.text);
        }
    }
    EXPECT_TRUE(text_colour);
    list->hidePopup();
}
