#include "launcher/launcher.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "fake_program.h"

namespace {

// Runs the event loop; true when something ended it within 5 seconds, false when the
// time-out had to.
bool event_loop_ends_by_itself() {
    // A timer object of this frame, so that it cannot fire into a later test.
    bool ended_by_timeout = false;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [&] {
        ended_by_timeout = true;
        QApplication::quit();
    });
    timeout.start(5000);
    // exec returns when either the code under test or the timer lambda calls quit; the flag tells
    // the two apart.
    QApplication::exec();
    return !ended_by_timeout;
}

// One box the launcher asked for, as the callback saw it at that moment.
struct ShownBox {
    QString title, text;
    bool window_alive;  // whether a main window still existed when the box came up
};

class LauncherTest : public ::testing::Test {
  protected:
    // The order is required: the loader reads the folder's path, and the launcher is given a
    // reference to the loader. The members are declared in the same order, so they are destroyed
    // launcher first, folder last.
    void start_with(std::initializer_list<const char*> builds) {
        program = std::make_unique<FakeProgramFolder>(builds);
        loader = std::make_unique<BuildLoader>(program->path(), FakeProgramFolder::record());
        launcher =
            std::make_unique<Launcher>(*loader, [this](const QString& title, const QString& text) {
                // The lambda reads launcher->root() when the box is raised, during start() or a
                // switch, by which time launcher is set. For example, a failed switch to English
                // records false here because the Russian window was already gone.
                boxes.push_back({title, text, launcher->root() != nullptr});
            });
    }
    void TearDown() override {
        launcher.reset();
        // Windows the launcher dropped with deleteLater are destroyed here, before the next test
        // lists or finds widgets.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Clicks a language button of the current window, as a user would, and lets the event
    // loop carry out what the click asked for.
    void click_language(const char* lang) {
        QWidget* root = launcher->root();
        ASSERT_NE(root, nullptr);
        auto* button = root->findChild<QPushButton*>(QStringLiteral("lang_") + lang);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        // Carries out the switch the click queued; without it the old window would still be
        // current.
        QApplication::processEvents();
    }

    QString shown_build() const { return launcher->root()->property("fake_build").toString(); }
    QLineEdit* field() const { return launcher->root()->findChild<QLineEdit*>("field"); }

    std::unique_ptr<FakeProgramFolder> program;
    std::unique_ptr<BuildLoader> loader;
    std::unique_ptr<Launcher> launcher;
    std::vector<ShownBox> boxes;
};

TEST_F(LauncherTest, StartsInRussianFromTheRussianBuildOnAHiddenRoot) {
    start_with({"analyzer", "lindrel"});
    EXPECT_EQ(launcher->current_lang(), "ru");
    ASSERT_TRUE(launcher->start());
    QWidget* root = launcher->root();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isWindow());
    EXPECT_EQ(root->property("fake_build"), "ru");
    EXPECT_EQ(root->property("fake_current_lang"), "ru");  // passed, not left to the default
    // At start only the Russian build is loaded; the English one waits for the first switch.
    EXPECT_TRUE(loader->is_loaded("analyzer"));
    EXPECT_FALSE(loader->is_loaded("lindrel"));
    QApplication::processEvents();
    EXPECT_TRUE(root->isVisible());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LauncherTest, AClickOnTheLanguageInUseChangesNothing) {
    start_with({"analyzer", "lindrel"});
    ASSERT_TRUE(launcher->start());
    QPointer<QWidget> root = launcher->root();
    field()->setText("2500");

    click_language("ru");
    // A second pass, so that anything the first pass queued has run too before the window is
    // compared.
    QApplication::processEvents();
    EXPECT_EQ(launcher->root(), root.data());
    EXPECT_EQ(field()->text(), "2500");
    EXPECT_EQ(launcher->current_lang(), "ru");
    EXPECT_FALSE(loader->is_loaded("lindrel"));
}

TEST_F(LauncherTest, SwitchesToEnglishAndBackWithAFreshFormEachTime) {
    start_with({"analyzer", "lindrel"});
    ASSERT_TRUE(launcher->start());
    QPointer<QWidget> russian = launcher->root();
    field()->setText("2500");

    // The old window outlives the click handler that asked for the switch.
    auto* to_english = russian->findChild<QPushButton*>("lang_en");
    QTest::mouseClick(to_english, Qt::LeftButton);
    ASSERT_FALSE(russian.isNull());
    EXPECT_TRUE(russian->property("handler_finished").toBool());
    // Right after the click nothing has switched yet: the request waits in the event queue.
    EXPECT_EQ(launcher->current_lang(), "ru");

    QApplication::processEvents();
    EXPECT_TRUE(russian.isNull());
    EXPECT_EQ(launcher->current_lang(), "en");
    EXPECT_EQ(shown_build(), "en");
    EXPECT_EQ(launcher->root()->property("fake_current_lang"), "en");
    EXPECT_EQ(field()->text(), "1000");
    field()->setText("7");

    // Back to Russian: the loaded Russian build is reused, even though its file has gone.
    ASSERT_TRUE(program->remove("analyzer"));
    click_language("ru");
    EXPECT_EQ(launcher->current_lang(), "ru");
    EXPECT_EQ(shown_build(), "ru");
    EXPECT_EQ(field()->text(), "1000");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LauncherTest, RequestsQueuedBeforeTheSwitchRunAreMeasuredAgainstTheNewLanguage) {
    start_with({"analyzer", "lindrel"});
    ASSERT_TRUE(launcher->start());
    // Both requests are queued before either runs. The second is compared with "en", the language
    // the first sets, so it rebuilds nothing, and the second processEvents leaves the window as it
    // was.
    launcher->switch_language("en");
    launcher->switch_language("en");
    QPointer<QWidget> first_english;
    QApplication::processEvents();
    first_english = launcher->root();
    QApplication::processEvents();
    EXPECT_EQ(launcher->root(), first_english.data());
    EXPECT_EQ(shown_build(), "en");
}

TEST_F(LauncherTest, FiftySwitchesRunFromTheOneEventLoopAndLeaveOneWindow) {
    start_with({"analyzer", "lindrel"});
    ASSERT_TRUE(launcher->start());
    std::vector<int> loop_levels;
    QPointer<QWidget> seen;
    QWidgetList windows_at_end;
    QWidget* last_window = nullptr;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // The driver fires every millisecond and waits until a new window replaces the one it
        // clicked.
        if (launcher->root() == seen) return;  // the asked-for window is not there yet
        seen = launcher->root();
        loop_levels.push_back(seen->property("fake_loop_level").toInt());
        // 51 windows are the first one plus 50 switches. After an even number of alternating
        // switches from Russian, the language is Russian again.
        if (loop_levels.size() == 51) {
            // Deletes the replaced windows still pending, so only the last one should remain among
            // the top-level widgets.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            windows_at_end = QApplication::topLevelWidgets();
            last_window = seen;
            QApplication::quit();
            return;
        }
        const char* next = launcher->current_lang() == "ru" ? "lang_en" : "lang_ru";
        seen->findChild<QPushButton*>(next)->click();
    });
    driver.start(1);
    QApplication::exec();

    ASSERT_EQ(loop_levels.size(), 51u);
    // Every window after the first was built by the running event loop, never a nested one.
    for (std::size_t i = 1; i < loop_levels.size(); ++i) EXPECT_EQ(loop_levels[i], 1) << i;
    EXPECT_EQ(launcher->current_lang(), "ru");
    EXPECT_EQ(windows_at_end, QWidgetList{last_window});
}

TEST_F(LauncherTest, ClosingTheWindowEndsTheEventLoop) {
    start_with({"analyzer", "lindrel"});
    ASSERT_TRUE(launcher->start());
    QPointer<QWidget> root = launcher->root();
    // The close is queued to run inside exec, so the check is whether closing the window ends the
    // loop before the 5-second time-out.
    QTimer::singleShot(0, root, [&] { root->close(); });
    EXPECT_TRUE(event_loop_ends_by_itself());
    EXPECT_TRUE(root.isNull());
}

TEST_F(LauncherTest, MissingRussianBuildShowsTheBoxAtStartAndNoWindow) {
    // Without the "analyzer" file the Russian build fails to load: start returns false and one box
    // names that module.
    start_with({"lindrel"});
    EXPECT_FALSE(launcher->start());
    EXPECT_EQ(launcher->root(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Ошибка загрузки");
    EXPECT_EQ(boxes[0].text,
              "Не удалось загрузить модуль для языка 'ru'.\n"
              "\n"
              "Ошибка: Не удалось загрузить модуль analyzer\n"
              "\n"
              "Проверьте, что все файлы находятся в одной папке.");
}

TEST_F(LauncherTest, MissingEnglishBuildEndsTheProgramOnASwitchAfterTheBox) {
    start_with({"analyzer"});
    ASSERT_TRUE(launcher->start());
    QPointer<QWidget> russian = launcher->root();
    // The click runs inside exec, so the failed English load can end the loop. The Russian window
    // has already been removed when the box is raised.
    QTimer::singleShot(0, [&] { russian->findChild<QPushButton*>("lang_en")->click(); });
    EXPECT_TRUE(event_loop_ends_by_itself());

    EXPECT_TRUE(russian.isNull());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].window_alive);  // the old window was already gone
    EXPECT_EQ(boxes[0].title, "Ошибка загрузки");
    EXPECT_EQ(boxes[0].text,
              "Не удалось загрузить модуль для языка 'en'.\n"
              "\n"
              "Ошибка: Не удалось загрузить модуль lindrel\n"
              "\n"
              "Проверьте, что все файлы находятся в одной папке.");
}

}  // namespace
