// The real analyzer program `main` with the real language builds, driven under a private Xvfb
// the way a user would: windows found by name, clicks at the places of the header labels and
// form fields, what is shown read back from screenshots.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <vector>

#include "digest/digest.h"
#include "launcher/program_files.h"
#include "x_display.h"

namespace {

using namespace xtest;

// Places in the main window (inner coordinates), as the header and the input panel lay it out
// at its start size of 1160x760.
constexpr QPoint kAboutLabel{933, 28};
constexpr QPoint kRussianLabel{1020, 28};
constexpr QPoint kEnglishLabel{1107, 28};
constexpr QRect kRussianLabelArea{990, 18, 60, 20};
constexpr QRect kEnglishLabelArea{1084, 18, 50, 20};
constexpr QPoint kCostField{270, 270};
constexpr QRect kCostFieldArea{52, 256, 300, 28};
constexpr QRect kRoiCard{553, 167, 270, 66};
constexpr QPoint kRestingPlace{600, 730};  // over nothing that reacts to the pointer

constexpr QRgb kAccent = qRgb(0xa8, 0x55, 0xf7);
constexpr QRgb kGreen = qRgb(0x22, 0xc5, 0x5e);

// How long a start may take on a busy machine (sanitizer builds start slowly).
constexpr int kStartTimeoutMs = 30000;

const char* const kErrorTitle = "^Ошибка загрузки$";

QString error_text(const char* lang, const char* module) {
    return QStringLiteral(
               "Не удалось загрузить модуль для языка '%1'.\n\nОшибка: Не удалось "
               "загрузить модуль %2\n\nПроверьте, что все файлы находятся в одной "
               "папке.")
        .arg(QLatin1String(lang), QLatin1String(module));
}

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* file : {"main", "libanalyzer.so", "liblindrel.so"}) {
            ASSERT_TRUE(QFile::copy(QDir(QOR_PROGRAM_DIR).filePath(file), program.filePath(file)))
                << file;
        }
        QFile::setPermissions(program.filePath("main"),
                              QFile::permissions(program.filePath("main")) | QFile::ExeOwner);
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

TEST_F(ProgramTest, StartsInRussianAtItsSizeWithFirstResultsAndIgnoresOtherArguments) {
    launch({"--quiet", "--uninstall"});
    const QString window = main_window();
    ASSERT_FALSE(window.isEmpty());
    const QRect frame = geometry(window);
    EXPECT_EQ(frame.size(), QSize(1160, 760));

    const QImage shot = settled_screenshot(window);
    keep_screenshot(screenshot(), "main_ru");
    EXPECT_EQ(shown_language(window), "ru");
    EXPECT_GT(count_colour(shot, kRoiCard, kGreen), 100) << "no ROI figure in the first card";
    EXPECT_EQ(icon_files(), 1);
    EXPECT_TRUE(has_icon(window));

    // The About window in Russian, centred over the main window, closed by its own button.
    click(window, kAboutLabel.x(), kAboutLabel.y());
    const QString about = wait_for_window("^О программе$");
    ASSERT_FALSE(about.isEmpty());
    const QRect box = geometry(about);
    EXPECT_EQ(box.x(), frame.x() + (frame.width() - box.width()) / 2);
    EXPECT_EQ(box.y(), frame.y() + (frame.height() - box.height()) / 2);
    EXPECT_EQ(icon_files(), 1);  // the same icon file
    EXPECT_TRUE(has_icon(about));
    EXPECT_TRUE(run("xprop", {"-id", about, "WM_TRANSIENT_FOR"})
                    .out.contains("0x" + QString::number(window.toULong(), 16)));
    keep_screenshot(screenshot(), "about_ru");
    click(about, box.width() - 50, box.height() - 35);  // "Закрыть"
    EXPECT_TRUE(wait_until([] { return visible_windows("^О программе$").isEmpty(); }));
    EXPECT_EQ(visible_windows("^Qor Lumet$"), QStringList{window});

    EXPECT_EQ(process.state(), QProcess::Running);
}

TEST_F(ProgramTest, SwitchesToEnglishAndBackEachTimeWithTheFormsStartValues) {
    launch();
    const QString russian = main_window();
    ASSERT_FALSE(russian.isEmpty());
    const QImage start = settled_screenshot(russian);
    edit_cost_field(russian, "12345");
    ASSERT_GT(count_differences(start, screenshot(russian), kCostFieldArea), 60);

    const QString english = switch_to(russian, kEnglishLabel);
    ASSERT_FALSE(english.isEmpty());
    EXPECT_EQ(geometry(english).size(), QSize(1160, 760));
    EXPECT_EQ(shown_language(english), "en");
    const QImage english_shot = settled_screenshot(english);
    keep_screenshot(screenshot(), "main_en");
    // Built afresh: the cost field shows its start value again, and first results are there.
    EXPECT_LE(count_differences(start, english_shot, kCostFieldArea), 20);
    EXPECT_GT(count_colour(english_shot, kRoiCard, kGreen), 100);
    EXPECT_EQ(icon_files(), 2);  // the English build writes its own icon file

    click(english, kAboutLabel.x() - 10, kAboutLabel.y());
    const QString about = wait_for_window("^About$");
    EXPECT_FALSE(about.isEmpty()) << "no English About window";
    keep_screenshot(screenshot(), "about_en");

    const QString back = switch_to(english, kRussianLabel);
    ASSERT_FALSE(back.isEmpty());
    EXPECT_TRUE(visible_windows("^About$").isEmpty());  // gone with its main window
    EXPECT_EQ(shown_language(back), "ru");
    EXPECT_LE(count_differences(start, settled_screenshot(back), kCostFieldArea), 20);
    EXPECT_EQ(icon_files(), 2);  // the Russian build reuses its file
}

TEST_F(ProgramTest, AClickOnTheLanguageInUseKeepsTheWindowAndTheForm) {
    launch();
    const QString window = main_window();
    ASSERT_FALSE(window.isEmpty());
    const QImage start = settled_screenshot(window);
    edit_cost_field(window, "12345");
    const QImage edited = settled_screenshot(window);

    click(window, kRussianLabel.x(), kRussianLabel.y());
    QThread::msleep(500);
    EXPECT_EQ(visible_windows("^Qor Lumet$"), QStringList{window});
    const QImage after = settled_screenshot(window);
    EXPECT_LE(count_differences(edited, after, kCostFieldArea), 20);  // a caret at most
    EXPECT_GT(count_differences(start, after, kCostFieldArea), 60);
    EXPECT_EQ(shown_language(window), "ru");
}

// The English build cannot be loaded: the program starts in Russian, and a switch removes the
// window, shows the load-error box and ends the program normally once the box is closed.
void ProgramTest::expect_the_box_on_a_switch_to_english(const char* screenshot_name) {
    launch();
    const QString window = main_window();
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(shown_language(window), "ru");

    click(window, kEnglishLabel.x(), kEnglishLabel.y());
    const QString box = wait_for_window(kErrorTitle);
    ASSERT_FALSE(box.isEmpty()) << "no error box; program "
                                << (process.state() == QProcess::Running ? "running" : "ended")
                                << ", exit status " << int(process.exitStatus());
    EXPECT_TRUE(visible_windows("^Qor Lumet$").isEmpty());  // the old window is gone
    QThread::msleep(200);
    keep_screenshot(screenshot(), screenshot_name);

    EXPECT_EQ(process.state(), QProcess::Running);  // until the box is closed
    point_at(box, 20, 20);
    press_key("Return");
    EXPECT_EQ(exit_code(), 0);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError())
                    .contains("Ошибка загрузки\n" + error_text("en", "lindrel")));
}

TEST_F(ProgramTest, WithoutTheEnglishBuildASwitchShowsTheBoxAndEndsTheProgram) {
    remove_build("liblindrel.so");
    expect_the_box_on_a_switch_to_english("error_box_en");
}

// Where the last loadable segment of the ELF library at `path` ends in the file; 0 if unknown.
qint64 loadable_end(const QString& path) {
    QFile file(path);
    Elf64_Ehdr header;
    if (!file.open(QIODevice::ReadOnly) ||
        file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header))
        return 0;
    qint64 end = 0;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        file.seek(qint64(header.e_phoff + i * sizeof segment));
        if (file.read(reinterpret_cast<char*>(&segment), sizeof segment) != qint64(sizeof segment))
            return 0;
        if (segment.p_type == PT_LOAD)
            end = std::max(end, qint64(segment.p_offset + segment.p_filesz));
    }
    return end;
}

TEST_F(ProgramTest, ATruncatedEnglishBuildIsALoadErrorNotACrash) {
    // An interrupted copy: the file ends inside its loadable segments, where the system
    // loader, mapping them, met the missing pages with SIGBUS.
    QFile build(program.filePath("liblindrel.so"));
    const qint64 end = loadable_end(build.fileName());
    ASSERT_GT(end, 0) << "no loadable segments found in liblindrel.so";
    ASSERT_TRUE(build.resize(end * 2 / 3));
    expect_the_box_on_a_switch_to_english("error_box_truncated_en");
}

// The program header of the library's dynamic segment and where it stands in the file.
bool dynamic_segment(QFile& file, Elf64_Phdr& segment, qint64& where) {
    Elf64_Ehdr header;
    if (!file.seek(0) ||
        file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header))
        return false;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        where = qint64(header.e_phoff + i * sizeof segment);
        if (!file.seek(where) ||
            file.read(reinterpret_cast<char*>(&segment), sizeof segment) != qint64(sizeof segment))
            return false;
        if (segment.p_type == PT_DYNAMIC) return true;
    }
    return false;
}

TEST_F(ProgramTest, AnEnglishBuildWithItsDynamicSectionZeroedIsALoadErrorNotACrash) {
    // Blocks allocated and never written (a power loss during a copy): the file keeps its
    // length and shape, and the system loader met the zeros with SIGSEGV.
    QFile build(program.filePath("liblindrel.so"));
    ASSERT_TRUE(build.open(QIODevice::ReadWrite));
    Elf64_Phdr dynamic;
    qint64 where = 0;
    ASSERT_TRUE(dynamic_segment(build, dynamic, where));
    ASSERT_TRUE(build.seek(qint64(dynamic.p_offset)));
    ASSERT_EQ(build.write(QByteArray(qsizetype(dynamic.p_filesz), '\0')), qint64(dynamic.p_filesz));
    build.close();
    expect_the_box_on_a_switch_to_english("error_box_dynamic_zeroed_en");
}

TEST_F(ProgramTest, ARussianBuildWithOneProgramHeaderByteChangedGivesTheBoxAtStart) {
    QFile build(program.filePath("libanalyzer.so"));
    ASSERT_TRUE(build.open(QIODevice::ReadWrite));
    Elf64_Phdr dynamic;
    qint64 where = 0;
    ASSERT_TRUE(dynamic_segment(build, dynamic, where));
    // A byte of the dynamic segment's address: the loader would look for it far away.
    ASSERT_TRUE(build.seek(where + qint64(offsetof(Elf64_Phdr, p_vaddr)) + 5));
    ASSERT_EQ(build.write("\x40", 1), 1);
    build.close();
    expect_the_box_at_start("error_box_header_byte_ru");
}

void ProgramTest::expect_the_box_at_start(const char* screenshot_name) {
    launch();
    const QString box = wait_for_window(kErrorTitle, kStartTimeoutMs);
    ASSERT_FALSE(box.isEmpty()) << "no error box; error output: "
                                << process.readAllStandardError().toStdString();
    EXPECT_TRUE(visible_windows("^Qor Lumet$").isEmpty());
    peak_memory_at_box_kb = memory_kb("VmHWM:");
    QThread::msleep(200);
    keep_screenshot(screenshot(), screenshot_name);
    point_at(box, 20, 20);
    press_key("Return");
    EXPECT_EQ(exit_code(), 0);
    EXPECT_TRUE(visible_windows("^Qor Lumet$").isEmpty());
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError())
                    .contains("Ошибка загрузки\n" + error_text("ru", "analyzer")));
    EXPECT_EQ(icon_files(), 0);
}

TEST_F(ProgramTest, WithoutTheRussianBuildTheBoxComesAtStartAndNoWindow) {
    remove_build("libanalyzer.so");
    expect_the_box_at_start("error_box_ru");
}

// What stands at the Russian build's name is no regular file of its recorded size: the box
// comes at once (the start-up bound of a busy machine; a program that waits on a pipe never
// shows it), and nothing of the file is read into memory.
TEST_F(ProgramTest, ARussianBuildThatIsNoRegularFileOfItsSizeGivesTheBoxAtOnce) {
    struct Case {
        const char* name;
        std::function<bool(const QByteArray& at)> make;
    };
    const Case cases[] = {
        {"fifo", [](const QByteArray& at) { return ::mkfifo(at.constData(), 0600) == 0; }},
        {"link_to_dev_zero",
         [](const QByteArray& at) { return ::symlink("/dev/zero", at.constData()) == 0; }},
        {"sparse_3_gib",
         [](const QByteArray& at) {
             const int fd = ::open(at.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
             const bool made = fd >= 0 && ::ftruncate(fd, off_t(3) << 30) == 0;
             if (fd >= 0) ::close(fd);
             return made;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_build("libanalyzer.so");
        peak_memory_at_box_kb = -1;
        ASSERT_TRUE(c.make(QFile::encodeName(program.filePath("libanalyzer.so"))));
        expect_the_box_at_start(qPrintable(QStringLiteral("error_box_%1_ru").arg(c.name)));
        if (process.state() != QProcess::NotRunning) {  // the box never came
            process.kill();
            process.waitForFinished(5000);
        }
        EXPECT_GT(peak_memory_at_box_kb, 0);
        EXPECT_LT(peak_memory_at_box_kb, 512 * 1024) << "the file was read into memory";
    }
}

TEST_F(ProgramTest, AnUnwritableTemporaryFolderLeavesTheWindowsWithoutTheIconOnly) {
    const QString not_a_folder = temp.filePath("plain_file");
    QFile plain(not_a_folder);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    launch({}, not_a_folder);
    const QString window = main_window();
    ASSERT_FALSE(window.isEmpty());
    EXPECT_FALSE(has_icon(window));
    EXPECT_GT(count_colour(settled_screenshot(window), kRoiCard, kGreen), 100);
    click(window, kAboutLabel.x(), kAboutLabel.y());
    EXPECT_FALSE(wait_for_window("^О программе$").isEmpty());
    EXPECT_EQ(process.state(), QProcess::Running);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()).count("kivoanalyzer"), 0);
}

TEST_F(ProgramTest, FiftySwitchesInOneRunKeepMemoryFlat) {
    launch();
    QString window = main_window();
    ASSERT_FALSE(window.isEmpty());
    struct Sample {
        int switches;
        long rss_kb, peak_kb;
    };
    std::vector<Sample> samples;
    for (int i = 1; i <= 50; ++i) {
        window = switch_to(window, i % 2 == 1 ? kEnglishLabel : kRussianLabel);
        ASSERT_FALSE(window.isEmpty()) << "switch " << i;
        if (i == 1 || i == 10 || i == 50) {
            QThread::msleep(300);
            samples.push_back({i, memory_kb("VmRSS:"), memory_kb("VmHWM:")});
        }
    }
    EXPECT_EQ(process.state(), QProcess::Running);
    EXPECT_EQ(shown_language(window), "ru");
    EXPECT_EQ(icon_files(), 2);
    for (const Sample& sample : samples) {
        std::printf("after %2d switches: rss %ld kB, peak rss %ld kB\n", sample.switches,
                    sample.rss_kb, sample.peak_kb);
        RecordProperty("peak_rss_kb_after_" + std::to_string(sample.switches),
                       std::to_string(sample.peak_kb));
    }
    ASSERT_EQ(samples.size(), 3u);
#ifndef __SANITIZE_ADDRESS__  // the sanitizer holds freed memory back on purpose
    // The first switches warm caches up; after that memory stays where it is.
    EXPECT_LT(samples[2].rss_kb, samples[1].rss_kb + 8 * 1024);
    EXPECT_LT(samples[2].peak_kb, samples[1].peak_kb + 8 * 1024);
#endif
}

}  // namespace

namespace {

// Only "--uninstall" as the one argument starts the uninstaller; every other command line
// opens the analyzer as before.
TEST_F(ProgramTest, CommandLinesOtherThanTheUninstallArgumentAloneOpenTheAnalyzer) {
    const QStringList forms[] = {
        {"--UNINSTALL"}, {"-uninstall"}, {"--uninstall=yes"}, {"", "--uninstall"}};
    for (const QStringList& arguments : forms) {
        launch(arguments);
        EXPECT_FALSE(main_window().isEmpty()) << arguments.join(' ').toStdString();
        EXPECT_TRUE(visible_windows("^Uninstall Qor Lumet$").isEmpty());
        process.kill();
        process.waitForFinished(5000);
    }
}

// "--uninstall" followed by anything but the relaunch's marker is a mistake: one line says how
// the command is used, the program ends with an error code, and no window opens.
TEST_F(ProgramTest, TheUninstallArgumentWithMoreArgumentsSaysHowItIsUsed) {
    const QStringList forms[] = {{"--uninstall", "--uninstall"},
                                 {"--uninstall", "--quiet"},
                                 {"--uninstall", "--elevated", "--elevated"},
                                 {"--uninstall", ""}};
    for (const QStringList& arguments : forms) {
        const std::string shown = arguments.join(' ').toStdString();
        launch(arguments);
        ASSERT_TRUE(process.waitForFinished(kStartTimeoutMs)) << shown;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << shown;
        EXPECT_EQ(process.exitCode(), 2) << shown;
        const QString error = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(error.count('\n'), 1) << shown << ": " << error.toStdString();
        EXPECT_TRUE(error.startsWith("Usage: ")) << shown << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(" --uninstall ")) << error.toStdString();
    }
}

// Makes the program's folder an installation as the installer leaves it: its uninstall
// script (in the UTF-8 form the installer falls back to) names this program.
void write_uninstall_script(const QTemporaryDir& program) {
    QFile script(program.filePath("Uninstall_Qor Lumet.vbs"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("Set shell = CreateObject(\"Shell.Application\")\r\nshell.ShellExecute \"" +
                 program.filePath("main").toUtf8() + "\", \"--uninstall\", \"\", \"runas\", 1\r\n");
}

// In an installation: the question, with the application icon and no analyzer window; No (the
// default answer) ends the program with everything in place.
TEST_F(ProgramTest, TheUninstallArgumentAloneAsksFirstAndNoChangesNothing) {
    write_uninstall_script(program);
    launch({"--uninstall"});
    const QString question = wait_for_window("^Uninstall Qor Lumet$", kStartTimeoutMs);
    ASSERT_FALSE(question.isEmpty()) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(visible_windows("^Qor Lumet$").isEmpty());
    const QString icon = run("xprop", {"-id", question, "_NET_WM_ICON"}).out;
    EXPECT_TRUE(icon.contains("Icon (16 x 16)") && icon.contains("Icon (128 x 128)")) << "no icon";
    keep_screenshot(screenshot(), "uninstall_question");
    run("xdotool", {"windowfocus", "--sync", question});  // no window manager gives it focus
    press_key("Escape");
    EXPECT_EQ(exit_code(), 0);
    const QStringList left = QDir(program.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left,
              (QStringList{"Uninstall_Qor Lumet.vbs", "libanalyzer.so", "liblindrel.so", "main"}));
}

// A copy of the program folder that no installation made (a download, the build folder): one
// box says so, nothing is asked and nothing removed, and the program ends with 1.
TEST_F(ProgramTest, TheUninstallArgumentOutsideAnInstallationRemovesNothing) {
    launch({"--uninstall"});
    const QString box =
        wait_for_window("^Uninstall Qor Lumet: not an installation$", kStartTimeoutMs);
    ASSERT_FALSE(box.isEmpty()) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(visible_windows("^Uninstall Qor Lumet$").isEmpty());
    run("xdotool", {"windowfocus", "--sync", box});
    press_key("Return");
    EXPECT_EQ(exit_code(), 1);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError())
                    .contains("is not an installation of Qor Lumet: no uninstall entry names this "
                              "folder, and it holds no uninstall script of Qor Lumet."));
    const QStringList left = QDir(program.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{"libanalyzer.so", "liblindrel.so", "main"}));
}

// The recorded list of the program's files is the program folder as built, the program itself
// aside, each with the digest of the file there.
TEST(ShippedProgramFiles, AreTheFilesOfTheProgramFolder) {
    const auto manifest = qor::parse_manifest(kShippedManifest);
    ASSERT_TRUE(manifest);
    QStringList shipped{"main"};
    for (const qor::ShippedFile& file : *manifest) {
        shipped << QString::fromStdString(file.path);
        QFile built(QDir(QOR_PROGRAM_DIR).filePath(QString::fromStdString(file.path)));
        ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << file.path;
        const QByteArray bytes = built.readAll();
        EXPECT_EQ(qor::digest_of(bytes.constData(), std::size_t(bytes.size())), file.digest)
            << file.path;
        EXPECT_EQ(std::uint64_t(bytes.size()), file.size) << file.path;
    }
    shipped.sort();
    EXPECT_EQ(
        QDir(QOR_PROGRAM_DIR).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
        shipped);
    EXPECT_EQ(QDir(QOR_PROGRAM_DIR).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
}

}  // namespace
