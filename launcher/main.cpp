// The analyzer program: starts in Russian, loads the language build of the current language
// from its own folder and runs one event loop until the main window is closed. One command
// line is read: "--uninstall" as the only argument (the uninstall script's), or followed by
// "--elevated" (the uninstaller's own relaunch with rights), starts the uninstaller instead;
// "--uninstall" with anything else is refused with a usage line; every other command line is
// ignored.

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "digest/digest.h"
#include "installer/sysops/gui/uninstaller_dialogs.h"
#include "launcher/build_loader.h"
#include "launcher/launcher.h"
#include "launcher/program_files.h"

namespace {

void show_load_error(const QString& title, const QString& text) {
    // Also on the error stream, for whoever started the program from a console.
    std::fprintf(stderr, "%s\n%s\n", title.toUtf8().constData(), text.toUtf8().constData());
    QMessageBox::critical(nullptr, title, text);
}

QtMessageHandler earlier_handler = nullptr;

// Without a display Qt cannot start its window system and aborts; the uninstaller says why on
// the error stream and ends with an error code instead.
void window_system_failure(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        if (earlier_handler) earlier_handler(type, context, text);
        return;
    }
    std::fprintf(stderr, "The uninstaller cannot show its window: %s\n",
                 text.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const bool uninstall = argc >= 2 && std::strcmp(argv[1], "--uninstall") == 0;
    const bool elevated = argc == 3 && std::strcmp(argv[2], "--elevated") == 0;
    if (uninstall && argc != 2 && !elevated) {
        std::fprintf(stderr,
                     "Usage: %s --uninstall  (no further argument: removes the installation "
                     "this program belongs to)\n",
                     argv[0]);
        return 2;
    }
    if (uninstall) earlier_handler = qInstallMessageHandler(window_system_failure);
    // Only the program's name reaches Qt: no other argument changes what the program does.
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication application(qt_argc, qt_argv);
    if (uninstall) qInstallMessageHandler(earlier_handler);
    // The build recorded what it put beside the program; a record that does not read is a
    // damaged program, and then nothing is taken as ours.
    const std::vector<qor::ShippedFile> shipped =
        qor::parse_manifest(kShippedManifest).value_or(std::vector<qor::ShippedFile>{});
    if (uninstall) return varnel::run_uninstaller(shipped, elevated);
    // The program ends when the main window is closed (its root is destroyed), not when the
    // last window disappears: a language switch replaces the only window.
    QApplication::setQuitOnLastWindowClosed(false);

    // A language build is loaded only with the content recorded for it.
    BuildLoader loader(program_folder(), shipped);
    Launcher launcher(loader, show_load_error);
    if (!launcher.start()) return 0;
    QApplication::exec();
    return 0;
}
