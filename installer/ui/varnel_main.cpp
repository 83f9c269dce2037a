// The installer program: choose the splash, build the installer window with it, run it.
// The packaging around those three steps unpacks the payload once the window is built (an
// elevated relaunch ends this process inside the window's constructor, before anything is
// unpacked) and removes it when the window has closed. A payload that cannot be unpacked
// (a full temporary folder) ends the installer with one error box before anything is made.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "installer/ui/installer_entry.h"
#include "installer/ui/installer_window.h"
#include "installer/ui/packager.h"
#include "installer/ui/payload_extraction.h"
#include "installer/ui/termination.h"

const unsigned char* varnel_payload_data();
std::size_t varnel_payload_size();

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Told to end from outside, the installer removes what it unpacked and half wrote first.
    varnel::watch_for_termination();
    varnel::watch_for_foreign_window_destruction();

    std::unique_ptr<varnel::Splash> splash =
        varnel::make_entry_splash(varnel::native_splash_handle());

    // Destroyed at the end only when no installation worker runs any more; a worker still
    // running does not keep the process alive.
    auto* window = new varnel::InstallerWindow(splash.get());

    varnel::PayloadExtraction payload(varnel_payload_data(), varnel_payload_size());
    varnel::set_termination_folder(payload.path().toStdString());
    if (!payload.ok()) {
        // Without its files the installation could only fail later with a misleading
        // "Program file not found"; say what went wrong while nothing has been made yet.
        window->show_box(QMessageBox::Critical, QStringLiteral("Error"),
                         QStringLiteral("Could not unpack the installer's files into the "
                                        "temporary folder:\n") +
                             QDir::toNativeSeparators(QDir::tempPath()) + QStringLiteral("\n\n") +
                             payload.error());
        payload.remove();
        delete window;
        return EXIT_FAILURE;
    }
    varnel::set_packager_extraction_dir(payload.path().toStdString());

    window->run();

    varnel::set_packager_extraction_dir(std::nullopt);
    payload.remove();
    if (window->worker_running()) {
        // The installation worker does not keep the process alive.
        std::fflush(nullptr);
        std::_Exit(EXIT_SUCCESS);
    }
    delete window;
    return EXIT_SUCCESS;
}
