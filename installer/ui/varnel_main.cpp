// The installer program: choose the splash, build the installer window with it, run it.
// The packaging around those three steps checks the payload carried after the program image
// before anything else (a damaged installer says so before it asks for rights or shows a
// window), unpacks it once the window is built (an elevated relaunch ends this process inside
// the window's constructor, before anything is unpacked) and removes it when the window has
// closed. A payload that is damaged or cannot be unpacked (a full temporary folder) ends the
// installer with one error box and exit code 1 before anything is made.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "installer/sysops/config.h"
#include "installer/ui/carried_payload.h"
#include "installer/ui/extraction_state.h"
#include "installer/ui/installer_entry.h"
#include "installer/ui/installer_window.h"
#include "installer/ui/payload_extraction.h"
#include "installer/ui/termination.h"

namespace {

const QString kErrorTitle = QStringLiteral("Error");

QString damaged_installer_text() {
    return QStringLiteral("This installer of ") +
           QString::fromStdString(varnel::shipped_config().app_name) +
           QStringLiteral(
               " is damaged: it is incomplete or was changed after it was built, so "
               "nothing has been installed.\n\nPlease download the installer again.");
}

// A box of its own, before any window of the installer exists. It goes without the
// installer icon, whose file in the temporary folder would be all this run leaves behind.
int fail_before_window(const QString& text) {
    QMessageBox box(QMessageBox::Critical, kErrorTitle, text, QMessageBox::Ok);
    box.exec();
    return EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
    // Told to end from outside, the installer removes what it unpacked and half wrote first.
    varnel::watch_for_termination();
    QApplication app(argc, argv);
    varnel::watch_for_foreign_window_destruction();

    varnel::PayloadReading carried = varnel::read_carried_payload();
    if (!carried.payload) {
        return fail_before_window(
            carried.damaged ? damaged_installer_text()
                            : QStringLiteral("Could not read the installer's own file:\n") +
                                  QString::fromLatin1(varnel::kOwnProgramFile) +
                                  QStringLiteral("\n\n") + carried.error);
    }

    std::unique_ptr<varnel::Splash> splash =
        varnel::make_entry_splash(varnel::native_splash_handle());

    // Destroyed at the end only when no installation worker runs any more; a worker still
    // running does not keep the process alive.
    auto* window = new varnel::InstallerWindow(splash.get());

    varnel::PayloadExtraction payload(
        *carried.payload, QString::fromStdString(varnel::shipped_config().folder_name),
        [](const QString& folder) { varnel::set_termination_folder(folder.toStdString()); });
    if (!payload.ok()) {
        // Without its files the installation could only fail later with a misleading
        // "Program file not found"; say what went wrong while nothing has been made yet.
        window->show_box(
            QMessageBox::Critical, kErrorTitle,
            payload.failure() == varnel::PayloadExtraction::Failure::damaged
                ? damaged_installer_text()
                : QStringLiteral("Could not unpack the installer's files into the temporary "
                                 "folder:\n") +
                      QDir::toNativeSeparators(payload.temporary_folder()) +
                      QStringLiteral("\n\n") + payload.error());
        payload.remove();
        delete window;
        return EXIT_FAILURE;
    }
    varnel::set_packager_extraction_dir(payload.path().toStdString());
    varnel::set_packager_payload_files(carried.payload->record());
    carried.payload.reset();  // unpacked: the copy reads the files from the folder

    window->run();

    varnel::set_packager_extraction_dir(std::nullopt);
    varnel::set_packager_payload_files(std::nullopt);
    payload.remove();
    // The installation worker does not keep the process alive (a cancel confirmed during the
    // copy): the file it is writing goes with it.
    if (window->worker_running()) varnel::end_installer_now(EXIT_SUCCESS);
    delete window;
    return EXIT_SUCCESS;
}
