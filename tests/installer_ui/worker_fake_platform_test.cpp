// The installation worker over the in-memory Windows-style platform: every file operation of
// the run (folders, the payload copies, the program's size, the folder text's absolute form)
// is the fake's, so the fake's answers and failures decide the run. The window is driven
// through its widgets, as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "installer/sysops/testing/fake_platform.h"
#include "installer/ui/extraction_state.h"
#include "installer/ui/installer_window.h"
#include "support/modal_answerer.h"

namespace varnel {
namespace {
using namespace std::chrono_literals;
using testing::SeenBox;

const std::string kExtract = "C:\\Temp\\_MEI4711";
const std::string kTarget = "C:\\Program Files\\Qor Lumet";

Config windows_config() {
    Config cfg = shipped_config();
    cfg.require_admin = false;
    cfg.exe_filename = "main.exe";
    cfg.shortcut_suffix = ".lnk";
    return cfg;
}

InstallerRoot* shown_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* root = qobject_cast<InstallerRoot*>(w); root && root->isVisible()) return root;
    return nullptr;
}

template <typename Widget>
Widget* widget_with_text(QWidget* root, const QString& text) {
    for (Widget* w : root->findChildren<Widget*>())
        if (w->text() == text) return w;
    return nullptr;
}

struct FakeWorkerFixture : ::testing::Test {
    testing::FakePlatform fake;
    ScopedPlatform scoped{fake};
    testing::ModalAnswerer answerer;

    FakeWorkerFixture() {
        // The unpacked payload: the program folder with the program, a library and a data
        // folder.
        fake.add_file(kExtract + "\\main\\main.exe", "MZ program");
        fake.add_file(kExtract + "\\main\\analyzer.dll", "analyzer");
        fake.add_file(kExtract + "\\main\\data\\tables.bin", "tables");
        set_packager_extraction_dir(kExtract);
    }
    ~FakeWorkerFixture() override { set_packager_extraction_dir(std::nullopt); }

    // Ticks the agreement, types `folder` into the folder entry when given, presses Install
    // and runs the window until it closes; returns the boxes it showed. `built` runs once the
    // window is built, before anything is installed.
    std::vector<SeenBox> install(const QString& folder = {},
                                 const std::function<void()>& built = {}) {
        InstallerWindow window(nullptr, windows_config());
        if (built) built();
        QWidget* root = shown_window();
        if (!root) {
            ADD_FAILURE() << "no installer window is shown";
            return {};
        }
        if (!folder.isNull()) {
            auto* entry = root->findChild<QLineEdit*>();
            entry->selectAll();
            QTest::keyClicks(entry, folder);
        }
        widget_with_text<QCheckBox>(root, "I accept the terms of the license agreement")->click();
        widget_with_text<QPushButton>(root, "\U0001F680  Install")->click();
        window.run();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.worker_running(); }, 10000));
        return answerer.boxes();
    }

    long retry_waits() const { return std::count(fake.sleeps.begin(), fake.sleeps.end(), 3000ms); }
    bool event_seen(const std::string& event) const {
        return std::find(fake.events.begin(), fake.events.end(), event) != fake.events.end();
    }
};

TEST_F(FakeWorkerFixture, InstallsThePayloadThroughThePlatform) {
    const auto boxes = install();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Done");
    EXPECT_EQ(fake.file(kTarget + "\\main.exe"), "MZ program");
    EXPECT_EQ(fake.file(kTarget + "\\analyzer.dll"), "analyzer");
    EXPECT_EQ(fake.file(kTarget + "\\data\\tables.bin"), "tables");
    EXPECT_TRUE(event_seen("copy " + kTarget + "\\data\\tables.bin"));
    EXPECT_EQ(retry_waits(), 0);
}

// A relative folder text starts at the platform's current folder.
TEST_F(FakeWorkerFixture, RelativeFolderTextStartsAtThePlatformsCurrentFolder) {
    fake.current_folder = "D:\\Setup\\Qor";
    const auto boxes = install("..\\Programs\\.\\Qor Lumet\\");
    EXPECT_TRUE(event_seen("mkdir D:\\Setup\\Programs\\Qor Lumet"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.endsWith("Folder: D:\\Setup\\Programs\\Qor Lumet"))
        << boxes[0].text.toStdString();
    EXPECT_EQ(fake.file("D:\\Setup\\Programs\\Qor Lumet\\main.exe"), "MZ program");
}

// The copy's failures come from the platform like any real one: a failed attempt is followed
// by the plain copy and the retry wait, and the next attempt succeeds.
TEST_F(FakeWorkerFixture, ACopyFailureOfThePlatformIsRetriedAfterThePlainCopy) {
    const auto boxes = install({}, [&] { fake.failing_writes = 1; });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Done");
    EXPECT_EQ(retry_waits(), 1);
    EXPECT_EQ(fake.file(kTarget + "\\main.exe"), "MZ program");
}

// A full disk during a first installation: the files this run made are removed again, and
// the box names the cause and the path.
TEST_F(FakeWorkerFixture, ACopyThatThePlatformKeepsFailingRemovesThisRunsFilesAndSaysWhy) {
    fake.unwritable.insert(kTarget + "\\analyzer.dll");
    fake.add_file(kTarget + "\\settings.ini", "the user's");
    const auto boxes = install();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_EQ(boxes[0].text, QString::fromStdString("Could not copy the program folder.\n\n"
                                                    "Could not create " +
                                                    kTarget + "\\analyzer.dll: Access is denied."));
    EXPECT_EQ(retry_waits(), 5);
    EXPECT_FALSE(fake.file(kTarget + "\\main.exe"));
    EXPECT_FALSE(fake.file(kTarget + "\\data\\tables.bin"));
    EXPECT_EQ(fake.file(kTarget + "\\settings.ini"), "the user's");
}

// Whether the program landed is the platform's answer on its content: a program file that
// cannot be read counts as not written, and the attempts follow each other without a wait.
TEST_F(FakeWorkerFixture, TheInstalledContentIsCheckedThroughThePlatform) {
    fake.unreadable.insert(kTarget + "\\main.exe");
    const auto boxes = install();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("Could not copy the program folder.\n\n" +
                                         QString::fromStdString(kTarget + "\\main.exe")))
        << boxes[0].text.toStdString();
    EXPECT_EQ(retry_waits(), 0);
    EXPECT_EQ(std::count(fake.events.begin(), fake.events.end(), "copy " + kTarget + "\\main.exe"),
              5)
        << "five attempts";
}

// An installed file that differs from its source is no success: the copy is tried again.
TEST_F(FakeWorkerFixture, AnInstalledFileThatDiffersFromItsSourceIsCopiedAgain) {
    int copies = 0;
    const auto boxes = install({}, [&] {
        // The first copy of the library lands damaged (a disk that lost a write).
        fake.after_store = [&](const std::string& path, std::string& bytes) {
            if (path == kTarget + "\\analyzer.dll" && copies++ == 0) bytes = "analyzeR";
        };
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Done");
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(fake.file(kTarget + "\\analyzer.dll"), "analyzer");
}

// Another installer holds the installation folder: this one waits for it before it copies
// anything, and holds the folder itself until the entry is written.
TEST_F(FakeWorkerFixture, ASecondInstallerIntoTheSameFolderWaitsForTheFirst) {
    fake.folders_held_elsewhere.insert(kTarget);
    const auto boxes = install();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Done");
    const auto at = [&](const std::string& event) {
        return std::find(fake.events.begin(), fake.events.end(), event) - fake.events.begin();
    };
    const auto waited = at("wait for " + kTarget);
    ASSERT_LT(waited, static_cast<long>(fake.events.size())) << "no wait for the folder";
    EXPECT_LT(at("hold " + kTarget), waited);
    EXPECT_LT(waited, at("copy " + kTarget + "\\main.exe"));
}

// The summary names what was not written: the uninstall script, the uninstall entry (any of
// its nine values failing), or both.
TEST_F(FakeWorkerFixture, TheSummaryNamesAMissingUninstallScriptAndEntry) {
    struct Case {
        bool script_fails;
        std::optional<std::size_t> failing_value;
        const char* ending;
    };
    const Case cases[] = {
        {true, std::nullopt, "\n\nNot created: uninstall script"},
        {false, 0, "\n\nNot created: uninstall entry"},
        {false, 8, "\n\nNot created: uninstall entry"},
        {true, 3, "\n\nNot created: uninstall script, uninstall entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        fake.unwritable.clear();
        if (c.script_fails) fake.unwritable.insert(kTarget + "\\Uninstall_Qor Lumet.vbs");
        const std::size_t seen = answerer.boxes().size();
        const auto boxes = install({}, [&] {
            fake.failing_registry_write = c.failing_value;
            fake.reset_registry_write_count();
        });
        ASSERT_EQ(boxes.size(), seen + 1);
        EXPECT_EQ(boxes.back().title, "Done");
        EXPECT_TRUE(boxes.back().text.endsWith(c.ending)) << boxes.back().text.toStdString();
    }
}

// A root folder typed as the installation folder is refused before anything is done; the
// user may then choose another one.
TEST_F(FakeWorkerFixture, ARootFolderIsRefused) {
    for (const QString& root : {QString("C:\\"), QString("D:\\\\.\\\\"), QString("c:/."),
                                QString("\\\\server\\share\\")}) {
        SCOPED_TRACE(root.toStdString());
        const std::size_t seen = answerer.boxes().size();
        InstallerWindow window(nullptr, windows_config());
        QWidget* shown = shown_window();
        ASSERT_TRUE(shown);
        auto* entry = shown->findChild<QLineEdit*>();
        entry->selectAll();
        QTest::keyClicks(entry, root);
        auto* install_button = widget_with_text<QPushButton>(shown, "\U0001F680  Install");
        install_button->click();
        ASSERT_EQ(answerer.boxes().size(), seen + 1);
        const SeenBox& box = answerer.boxes().back();
        EXPECT_EQ(box.title, "Error");
        EXPECT_TRUE(
            box.text.startsWith("The installation folder cannot be the root folder of a drive:\n"))
            << box.text.toStdString();
        EXPECT_FALSE(window.worker_running());
        EXPECT_TRUE(install_button->isEnabled());
        EXPECT_TRUE(fake.kills.empty());
    }
}

}  // namespace
}  // namespace varnel
