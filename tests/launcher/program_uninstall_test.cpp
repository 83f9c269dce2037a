// The real program `main` started with "--uninstall", and the recorded list of the program's
// files that the uninstaller goes by.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>

#include "digest/digest.h"
#include "launcher/program_files.h"
#include "program_fixture.h"

namespace launcher_program {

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

// In an installation: the question, with the application icon and no analyzer window; No (the
// default answer) ends the program with everything in place.
TEST_F(ProgramTest, TheUninstallArgumentAloneAsksFirstAndNoChangesNothing) {
    install_once();
    launch({"--uninstall"});
    const QString question = wait_for_window("^Uninstall Qor Lumet$", kStartTimeoutMs);
    ASSERT_FALSE(question.isEmpty()) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(visible_windows("^Qor Lumet$").isEmpty());
    EXPECT_TRUE(has_icon(question)) << "no icon";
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

}  // namespace launcher_program
