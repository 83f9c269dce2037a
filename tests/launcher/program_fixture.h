// The fixture of the tests of the real analyzer program `main` with the real language builds,
// driven under a private Xvfb the way a user would: windows found by name, clicks at the places
// of the header labels and form fields, what is shown read back from screenshots.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include "x_display.h"

namespace launcher_program {

using namespace xtest;

// Places in the main window (inner coordinates), as the header and the input panel lay it out
// at its start size of 1160x760.
inline constexpr QPoint kAboutLabel{933, 28};
inline constexpr QPoint kRussianLabel{1020, 28};
inline constexpr QPoint kEnglishLabel{1107, 28};
inline constexpr QRect kRussianLabelArea{990, 18, 60, 20};
inline constexpr QRect kEnglishLabelArea{1084, 18, 50, 20};
inline constexpr QPoint kCostField{270, 270};
inline constexpr QRect kCostFieldArea{52, 256, 300, 28};
inline constexpr QRect kRoiCard{553, 167, 270, 66};
inline constexpr QPoint kRestingPlace{600, 730};  // over nothing that reacts to the pointer

inline constexpr QRgb kAccent = qRgb(0xa8, 0x55, 0xf7);
inline constexpr QRgb kGreen = qRgb(0x22, 0xc5, 0x5e);

// How long a start may take on a busy machine (sanitizer builds start slowly).
inline constexpr int kStartTimeoutMs = 30000;

inline const char* const kErrorTitle = "^Ошибка загрузки$";

inline QString error_text(const char* lang, const char* module) {
    return QStringLiteral(
               "Не удалось загрузить модуль для языка '%1'.\n\nОшибка: Не удалось "
               "загрузить модуль %2\n\nПроверьте, что все файлы находятся в одной "
               "папке.")
        .arg(QLatin1String(lang), QLatin1String(module));
}

class ProgramTest : public ::testing::Test {
  protected:
    // Every test starts from a copy of the program folder as built.
    void SetUp() override {
        for (const char* file : {"main", "libanalyzer.so", "liblindrel.so"}) {
            ASSERT_TRUE(QFile::copy(QDir(QOR_PROGRAM_DIR).filePath(file), program.filePath(file)))
                << file;
        }
        QFile::setPermissions(program.filePath("main"),
                              QFile::permissions(program.filePath("main")) | QFile::ExeOwner);
    }

    // Makes the copy an installation as the installer leaves it: its uninstall script (in the
    // UTF-8 form the installer falls back to) names this program.
    void install_once() {
        QFile script(program.filePath("Uninstall_Qor Lumet.vbs"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("Set shell = CreateObject(\"Shell.Application\")\r\nshell.ShellExecute \"" +
                     program.filePath("main").toUtf8() +
                     "\", \"--uninstall\", \"\", \"runas\", 1\r\n");
    }

    void TearDown() override {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    void remove_build(const char* file) { ASSERT_TRUE(QFile::remove(program.filePath(file))); }

    void expect_the_box_on_a_switch_to_english(const char* screenshot_name);
    // The Russian build cannot be loaded: the box comes at start, no main window, exit 0.
    void expect_the_box_at_start(const char* screenshot_name);

    void launch(const QStringList& arguments = {}, const QString& temp_folder = QString()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", temp_folder.isEmpty() ? temp.path() : temp_folder);
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        // The uninstall entries the program may look at: none of the machine's.
        env.insert("QOR_REGISTRY_ROOT", runtime.filePath("registry"));
        env.remove("QT_QPA_PLATFORM");  // a real X window
        // As on a desktop: a UTF-8 locale, in which the program names its windows for X.
        env.insert("LC_ALL", "C.UTF-8");
        process.setProcessEnvironment(env);
        process.start(program.filePath("main"), arguments);
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    // The main window, once it is shown; fails the test when none comes.
    QString main_window() {
        const QString window = wait_for_window("^Qor Lumet$", kStartTimeoutMs);
        EXPECT_FALSE(window.isEmpty())
            << "no main window; program "
            << (process.state() == QProcess::Running ? "running" : "ended")
            << ", error output: " << process.readAllStandardError().toStdString();
        return window;
    }

    // Clicks a language label and waits for the window that replaces `old_window`.
    QString switch_to(const QString& old_window, QPoint label) {
        click(old_window, label.x(), label.y());
        QString fresh;
        wait_until([&] {
            const QStringList windows = visible_windows("^Qor Lumet$");
            if (windows.size() != 1 || windows.first() == old_window) return false;
            fresh = windows.first();
            return true;
        });
        EXPECT_FALSE(fresh.isEmpty()) << "no new window after the switch";
        return fresh;
    }

    // The language whose header label is drawn in the accent colour.
    QString shown_language(const QString& window) {
        const QImage shot = settled_screenshot(window);
        const bool ru = count_colour(shot, kRussianLabelArea, kAccent) > 20;
        const bool en = count_colour(shot, kEnglishLabelArea, kAccent) > 20;
        return ru == en ? QStringLiteral("?") : ru ? QStringLiteral("ru") : QStringLiteral("en");
    }

    // A screenshot of the window once it has been painted and stays as it is (a blinking caret
    // aside), with the pointer resting where it changes nothing. A slow machine may map the
    // window well before it paints it.
    QImage settled_screenshot(const QString& window) {
        point_at(window, kRestingPlace.x(), kRestingPlace.y());
        QThread::msleep(150);
        QImage previous = screenshot(window);
        QImage current;
        wait_until([&] {
            QThread::msleep(150);
            current = screenshot(window);
            const bool painted =
                current.pixel(0, 0) != qRgb(0, 0, 0) ||
                current.pixel(current.width() / 2, current.height() / 2) != qRgb(0, 0, 0);
            const bool steady = count_differences(previous, current, current.rect()) <= 40;
            previous = current;
            return painted && steady;
        });
        return current;
    }

    void edit_cost_field(const QString& window, const QString& value) {
        click(window, kCostField.x(), kCostField.y());
        press_key("ctrl+a");
        type_text(value);
    }

    // Whether the window carries the application icon in its small and large sizes.
    static bool has_icon(const QString& window) {
        const QString icon = run("xprop", {"-id", window, "_NET_WM_ICON"}).out;
        return icon.contains("Icon (16 x 16)") && icon.contains("Icon (128 x 128)");
    }

    int icon_files() const {
        return QDir(temp.path()).entryList({"kivoanalyzer_*.ico"}, QDir::Files).size();
    }

    long memory_kb(const char* field) const {
        QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (!status.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(qstrlen(field)).trimmed().split(' ')[0].toLong();
        }
        return -1;
    }

    // Waits for the program to end; its exit code, or -1 while it still runs.
    int exit_code(int timeout_ms = 30000) {
        if (!process.waitForFinished(timeout_ms)) return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    long peak_memory_at_box_kb = -1;  // set by expect_the_box_at_start
    QTemporaryDir program;            // a copy of the program folder
    QTemporaryDir temp;               // the program's temporary folder
    QTemporaryDir runtime;
    QProcess process;
};

}  // namespace launcher_program
