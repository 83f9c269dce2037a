// The installer window's looks: the rows of the layout with their fonts, colours and gaps,
// the read-only agreement, the Install button enabled and disabled, and the group captions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "installer/ui/installer_window.h"
#include "support/installer_window_fixture.h"
#include "support/installer_window_probe.h"

namespace varnel {
namespace {

using testing::no_elevation;
using testing::ProbedWindow;
using testing::process_for;
using testing::WindowFixture;

// Where a widget lies inside the window.
QRect in_root(QWidget* widget, QWidget* root) {
    return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size());
}

// Share of an image's pixels that have exactly `colour`.
double share_of(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) ++count;
    return image.isNull() ? 0.0 : double(count) / (image.width() * image.height());
}

void expect_font(QWidget* widget, const char* family, int points, bool bold) {
    SCOPED_TRACE(widget->metaObject()->className());
    EXPECT_EQ(widget->font().family(), family);
    EXPECT_EQ(widget->font().pointSize(), points);
    EXPECT_EQ(widget->font().bold(), bold);
}

TEST_F(WindowFixture, LayoutStacksTheRowsWithTheirFontsColoursAndGaps) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    process_for(30);
    QWidget* root = state.root();

    // The dark header bar across the top, 70 high, with the title centred 18 below its top.
    QLabel* title = nullptr;
    for (auto* label : root->findChildren<QLabel*>())
        if (label->text() == "Installing Qor Lumet v1.0.0") title = label;
    ASSERT_NE(title, nullptr);
    QWidget* header = title->parentWidget();
    EXPECT_EQ(in_root(header, root), QRect(0, 0, 650, 70));
    EXPECT_GT(share_of(header->grab().toImage(), QColor("#2c3e50")), 0.8);
    expect_font(title, "Segoe UI", 16, true);
    EXPECT_EQ(in_root(title, root).top(), 18);
    EXPECT_LE(std::abs(in_root(title, root).center().x() - 325), 1);
    EXPECT_GT(share_of(title->grab().toImage(), QColor(Qt::white)), 0.0);

    // Folder, options and agreement boxes, top to bottom, 15 from the sides, 8 apart.
    std::map<QString, QGroupBox*> groups;
    for (auto* g : root->findChildren<QGroupBox*>()) groups[g->title()] = g;
    const QRect path = in_root(groups["Installation folder"], root);
    const QRect options = in_root(groups["Options"], root);
    const QRect license = in_root(groups["License Agreement"], root);
    EXPECT_EQ(path.top(), 70 + 10);
    EXPECT_EQ(path.left(), 15);
    EXPECT_EQ(path.width(), 620);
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
    EXPECT_EQ(in_root(browse, root).left(), in_root(entry, root).right() + 1 + 8);

    // The options, stacked in order, each at the left edge.
    QStringList option_texts;
    int option_left = -1;
    for (auto* option : groups["Options"]->findChildren<QCheckBox*>()) {
        option_texts << option->text();
        expect_font(option, "Segoe UI", 9, false);
        if (option_left < 0) option_left = option->x();
        EXPECT_EQ(option->x(), option_left);
    }
    EXPECT_EQ(option_texts,
              QStringList({"Create a desktop shortcut", "Add a shortcut to the Start menu",
                           "Launch the program after installation"}));

    // The agreement text, and the accept box 6 below it.
    expect_font(state.license_text_widget(), "Consolas", 8, false);
    expect_font(state.license_checkbutton(), "Segoe UI", 10, true);
    EXPECT_EQ(in_root(state.license_checkbutton(), root).top(),
              in_root(state.license_text_widget(), root).bottom() + 1 + 6);

    // Progress bar 8 + 8 below the agreement box, then the spinner row 4 below it, the
    // spinner at the left with the status 10 right of it.
    const QRect bar = in_root(state.progress_bar(), root);
    EXPECT_EQ(bar.top(), license.bottom() + 1 + 8 + 8);
    EXPECT_EQ(bar.left(), 15);
    EXPECT_EQ(bar.width(), 620);
    const QRect spinner = in_root(state.spinner_canvas(), root);
    EXPECT_EQ(spinner.size(), QSize(44, 44));
    EXPECT_EQ(spinner.left(), 15);
    EXPECT_EQ(spinner.top(), bar.bottom() + 1 + 4);
    EXPECT_EQ(in_root(state.status_label(), root).left(), spinner.right() + 1 + 10);
    expect_font(state.status_label(), "Segoe UI", 9, false);
    EXPECT_GT(share_of(state.status_label()->grab().toImage(), QColor("#666666")), 0.0);

    // Install, then Cancel at the right edge, 8 apart, 6 + 4 below the spinner row, and
    // 10 above the window's bottom.
    const QRect install = in_root(state.install_btn(), root);
    const QRect cancel_at = in_root(cancel, root);
    EXPECT_EQ(cancel_at.right(), 650 - 15 - 1);
    EXPECT_EQ(cancel_at.left(), install.right() + 1 + 8);
    EXPECT_EQ(install.top(), spinner.bottom() + 1 + 6 + 4);
    EXPECT_EQ(std::max(install.bottom(), cancel_at.bottom()), 600 - 10 - 1);
    EXPECT_EQ(state.install_btn()->font().pointSize(), 10);
    EXPECT_TRUE(state.install_btn()->font().bold());
    expect_font(cancel, "Segoe UI", 9, false);
    EXPECT_GT(share_of(state.install_btn()->grab().toImage(), QColor("#2196F3")), 0.5);
}

TEST_F(WindowFixture, AgreementIsReadOnlyStartsAtTheTopAndScrollsToTheEnd) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    QPlainTextEdit* text = state.license_text_widget();
    EXPECT_EQ(text->toPlainText(),
              QString::fromUtf8(LICENSE_TEXT.data(), static_cast<int>(LICENSE_TEXT.size())));
    EXPECT_TRUE(text->isReadOnly());
    QApplication::processEvents();
    QScrollBar* bar = text->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_GT(bar->maximum(), 0) << "the agreement is longer than the box";
    bar->setValue(bar->maximum());
    EXPECT_EQ(bar->value(), bar->maximum());
    text->setFocus();
    const QString before = text->toPlainText();
    for (QChar c : QStringLiteral("typed")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
        QApplication::sendEvent(text, &press);
    }
    EXPECT_EQ(text->toPlainText(), before) << "typing changes nothing";
}

// The Install button's text is white on blue while it waits, and greyed like any disabled
// button's once the installation runs.
TEST_F(WindowFixture, InstallButtonLooksDisabledWhileInstalling) {
    auto&& [window, state] = ProbedWindow(nullptr, no_elevation());
    process_for(30);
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
    EXPECT_EQ(white_pixels(), 0) << "no white text once disabled";
}

// WCAG contrast ratio of two colours.
double contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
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
    double best = 1;
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = image.width() * 45 / 100; x < image.width() - 4; ++x)
            best = std::max(best, contrast(image.pixelColor(x, y), face));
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
        const QColor background = image.pixelColor(image.width() / 2, image.height() / 2);
        auto differs = [&](int x, int y) {
            const QColor c = image.pixelColor(x, y);
            return std::abs(c.lightness() - background.lightness()) > 24;
        };
        // The frame's top line, far right of the caption.
        int line = -1;
        for (int y = 0; y < image.height() / 2 && line < 0; ++y)
            if (differs(image.width() - 20, y)) line = y;
        ASSERT_GE(line, 0) << "no frame line";
        // The caption's ink, within the caption's width from the left.
        const int caption_width = group->fontMetrics().horizontalAdvance(group->title());
        int ink_top = -1, ink_bottom = -1;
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
        for (int x = 14; x < 14 + caption_width - 12; ++x) line_under_caption &= differs(x, line);
        EXPECT_FALSE(line_under_caption);
    }
}

}  // namespace
}  // namespace varnel
