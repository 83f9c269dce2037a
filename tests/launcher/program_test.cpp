// The real analyzer program `main` with the real language builds: its window, the switch
// between the languages, and the load-error box of a build that cannot be loaded.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <vector>

#include "program_fixture.h"

namespace launcher_program {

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

}  // namespace launcher_program
