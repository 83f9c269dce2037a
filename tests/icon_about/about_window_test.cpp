/*
 * Checks the About window that open_about_window builds over a shown root widget: its texts in
 * each language, its window kind and fixed size, where it is placed, and how its close button and
 * link labels behave. Each test opens its windows as children of the fixture's root, which SetUp
 * places and shows. The temp field is declared before root, so TMPDIR is redirected before any
 * window exists and is restored only after root and its child windows are gone. The link tests
 * install UrlRecorder as the https handler of QDesktopServices, so a click is recorded instead of
 * starting a browser.
 */
#include "window/about_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include "icon_test_support.h"
#include "tests/support/widget_texts.h"
#include "texts/about_texts.h"

namespace {

using qt_test_support::label_texts;

// Collects the addresses that QDesktopServices hands to it in place of a browser.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    // Addresses in arrival order; the link test compares the whole list, so two clicks in the
    // other order would fail.
    QList<QUrl> opened;
  public slots:
    // QDesktopServices calls this slot by the name "open" given to setUrlHandler, so renaming it
    // breaks the hookup.
    void open(const QUrl& url) { opened.append(url); }
};

class AboutWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The first geometry of the centring test repeats these numbers, so that case starts from
        // the state SetUp leaves.
        root.setGeometry(120, 90, 1160, 760);
        root.show();
    }
    void TearDown() override { QApplication::processEvents(); }

    // Members are destroyed in reverse order, so root and its windows go before the folder and
    // TMPDIR are restored.
    ScopedTempFolder temp;  // the window's icon file lands here
    QWidget root;
};

// Halves toward minus infinity, unlike C++ division, which truncates toward zero: 7 gives 3, but
// -3 gives -((3 + 1) / 2) = -2 where -3 / 2 is -1.
int floor_half(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

TEST_F(AboutWindowTest, ShowsTheTextsOfEachLanguage) {
    struct Case {
        const AboutTexts& texts;
        QString title, subtitle, description, maker, close;
    };
    const Case cases[] = {
        {ru_about_texts, "О программе", "Расчёт ROI, риска и перспективности офферов",
         "Профессиональный инструмент для арбитражников трафика:\n"
         "анализ рентабельности, оценка рисков и срока окупаемости офферов.",
         "Разработчик: Norvane", "Закрыть"},
        {en_about_texts, "About", "ROI, risk and offer potential calculator",
         "Professional tool for traffic arbitrage specialists:\n"
         "profitability analysis, risk assessment and offer payback period.",
         "Developer: Norvane", "Close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        QWidget* win = open_about_window(&root, c.texts);
        EXPECT_EQ(win->windowTitle(), c.title);
        // Label order: name, subtitle, description, icon credit, its address, developer line, its
        // address; only the name and the credit stay the same across languages.
        const QStringList expected{"Qor Lumet",       c.subtitle, c.description, "Icons by Pellum",
                                   kIconsProviderUrl, c.maker,    kMakerUrl};
        EXPECT_EQ(label_texts(win), expected);
        auto* close_btn = win->findChild<QPushButton*>("close_btn");
        ASSERT_NE(close_btn, nullptr);
        EXPECT_EQ(close_btn->text(), c.close);
    }
}

TEST_F(AboutWindowTest, IsAFixedSizeNonModalWindowOwnedByTheMainWindow) {
    QWidget* win = open_about_window(&root, ru_about_texts);
    EXPECT_TRUE(win->isVisible());
    EXPECT_TRUE(win->isWindow());
    EXPECT_EQ(win->parentWidget(), &root);
    EXPECT_EQ(win->windowType(), Qt::Dialog);  // transient for the main window
    EXPECT_EQ(win->windowModality(), Qt::NonModal);
    // No active modal widget, so nothing blocks input to the main window.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Equal minimum and maximum sizes mean the user cannot resize it, and the current size must be
    // that same size.
    EXPECT_EQ(win->minimumSize(), win->maximumSize());
    EXPECT_EQ(win->size(), win->minimumSize());

    // The main window stays usable and goes on receiving input.
    QPushButton main_button("main", &root);
    QSignalSpy clicked(&main_button, &QPushButton::clicked);
    main_button.show();
    QTest::mouseClick(&main_button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);

    // Destroyed with the main window's root.
    QPointer<QWidget> guard(win);
    // A root on the heap lets the test delete it and see its About window destroyed with it, while
    // the fixture's own window survives.
    auto* other_root = new QWidget;
    other_root->show();
    QPointer<QWidget> other = open_about_window(other_root, en_about_texts);
    delete other_root;
    EXPECT_TRUE(other.isNull());
    EXPECT_FALSE(guard.isNull());
}

TEST_F(AboutWindowTest, IsCentredOverTheMainWindowRoundingDown) {
    QWidget* probe = open_about_window(&root, en_about_texts);
    // The size is fixed, so it is measured once and used to build the cases below.
    const QSize about = probe->size();
    probe->close();

    // Wider and taller main window, an odd difference, and one smaller than the About window
    // (negative offsets, rounded toward minus infinity).
    const QRect roots[] = {
        {120, 90, 1160, 760},
        {33, 47, about.width() + 7, about.height() + 5},
        {400, 300, about.width() - 3, about.height() - 1},
        {10, 20, 200, 100},
    };
    // Offsets per case: wider and taller gives positive halves; +7 and +5 give -3 and -2 after
    // negation, i.e. floor_half(-7) = -4 and floor_half(-5) = -3; -3 and -1 give floor_half(3) = 1
    // and floor_half(1) = 0; 200x100 gives large negative offsets.
    for (const QRect& geometry : roots) {
        SCOPED_TRACE(QString("%1x%2").arg(geometry.width()).arg(geometry.height()).toStdString());
        root.setGeometry(geometry);
        // Lets the geometry change take effect before it is checked and a window is centred on it.
        QApplication::processEvents();
        ASSERT_EQ(root.geometry(), geometry);
        QWidget* win = open_about_window(&root, en_about_texts);
        EXPECT_EQ(win->size(), about);
        // Frame on frame: the same with and without a window manager's decorations.
        const QRect main = root.frameGeometry();
        const QRect box = win->frameGeometry();
        EXPECT_EQ(box.topLeft(), QPoint(main.x() + floor_half(main.width() - box.width()),
                                        main.y() + floor_half(main.height() - box.height())));
        // Equal frames: the inner areas are centred on each other too.
        EXPECT_EQ(win->geometry().topLeft(),
                  QPoint(geometry.x() + floor_half(geometry.width() - about.width()),
                         geometry.y() + floor_half(geometry.height() - about.height())));
        win->close();
    }
    // Pins the rounding rule the expectations above rest on.
    EXPECT_EQ(floor_half(-3), -2);
}

TEST_F(AboutWindowTest, TwoWindowsEachClosedByItsOwnButton) {
    QPointer<QWidget> first = open_about_window(&root, ru_about_texts);
    QPointer<QWidget> second = open_about_window(&root, ru_about_texts);
    ASSERT_NE(first, second);
    // Both windows are centred on the same root, so they land on the same spot.
    EXPECT_EQ(first->pos(), second->pos());

    QTest::mouseClick(first->findChild<QPushButton*>("close_btn"), Qt::LeftButton);
    // The close button's deletion arrives as a posted DeferredDelete event; sending it now is what
    // lets the QPointer turn null inside the test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());

    QTest::mouseClick(second->findChild<QPushButton*>("close_btn"), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
}

TEST_F(AboutWindowTest, LinksOpenTheirAddressesOnALeftClickAndTheWindowStays) {
    UrlRecorder browser;
    QDesktopServices::setUrlHandler("https", &browser, "open");
    QPointer<QWidget> win = open_about_window(&root, en_about_texts);

    auto* pellum = win->findChild<QLabel*>("pellum_link");
    auto* norvane = win->findChild<QLabel*>("norvane_link");
    ASSERT_NE(pellum, nullptr);
    ASSERT_NE(norvane, nullptr);
    // A right click must open nothing; only the left button follows a link.
    QTest::mouseClick(pellum, Qt::RightButton);
    EXPECT_TRUE(browser.opened.isEmpty());
    QTest::mouseClick(pellum, Qt::LeftButton);
    QTest::mouseClick(norvane, Qt::LeftButton);
    // Unset before the checks, so QDesktopServices is not left pointing at browser once the test's
    // locals are gone.
    QDesktopServices::unsetUrlHandler("https");

    EXPECT_EQ(browser.opened, (QList<QUrl>{QUrl(kIconsProviderUrl), QUrl(kMakerUrl)}));
    EXPECT_EQ(pellum->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(win.isNull());
    EXPECT_TRUE(win->isVisible());
}

TEST_F(AboutWindowTest, ABrowserThatCannotStartLeavesTheWindowAsItWas) {
    QPointer<QWidget> win = open_about_window(&root, ru_about_texts);
    const QStringList before = label_texts(win);
    // No handler and no browser here: openUrl fails quietly.
    QDesktopServices::unsetUrlHandler("https");
    // BROWSER points at a path that does not exist, so the click has no program it can start.
    qputenv("BROWSER", "/nonexistent/browser");
    QTest::mouseClick(win->findChild<QLabel*>("norvane_link"), Qt::LeftButton);
    ASSERT_FALSE(win.isNull());
    EXPECT_TRUE(win->isVisible());
    // The failed open changes no text in the window.
    EXPECT_EQ(label_texts(win), before);
}

}  // namespace

#include "about_window_test.moc"
