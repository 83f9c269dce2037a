// Starting the installation, the agreement and its blink, cancelling, and the end of a failed
// installation.
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "installer/sysops/created_files_removal.h"
#include "installer/sysops/path_join.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "installer/ui/installer_window.h"

namespace varnel {
namespace {

constexpr int kBlinkPhaseMs = 450;
const QColor kBlinkRed("#f44336");

void set_text_colour(QCheckBox* box, const QColor& colour) {
    QPalette pal = box->palette();
    pal.setColor(QPalette::WindowText, colour);
    box->setPalette(pal);
}

}  // namespace

void InstallerWindow::start_installation() {
    if (install_started) return;
    std::string install_dir = install_path.get().trimmed().toStdString();
    if (install_dir.empty()) install_dir = get_default_install_dir(cfg);
    // A relative folder text would be installed relative to wherever the installer happened
    // to be started, and every record of it (entry, script, links, summary) would break from
    // any other folder: it is made absolute against the current folder. An absolute text is
    // kept exactly as typed.
    install_dir = platform().absolute_path(install_dir);
    // The program's files would mix with the system's own, and no uninstaller could tell
    // them apart: a root folder is refused, and the user may choose again.
    if (is_root_folder(install_dir)) {
        const std::string example = join_path(platform(), install_dir, cfg.app_name);
        show_box(QMessageBox::Critical, QStringLiteral("Error"),
                 QStringLiteral("The installation folder cannot be the root folder of a "
                                "drive:\n") +
                     QString::fromStdString(install_dir) +
                     QStringLiteral("\n\nChoose a folder inside it, for example:\n") +
                     QString::fromStdString(example));
        return;
    }
    install_started = true;
    install_btn->setEnabled(false);
    install_btn->setText(QStringLiteral("\u23F3 Installing..."));
    _spinner_start();

    const bool want_desktop = create_desktop_shortcut.get();
    const bool want_start_menu = create_start_menu_shortcut.get();
    const bool want_launch = launch_after_install.get();

    worker_running_ = true;
    worker_ = std::thread([this, install_dir, want_desktop, want_start_menu, want_launch] {
        _run_installation(install_dir, want_desktop, want_start_menu, want_launch);
        worker_running_ = false;
    });
}

void InstallerWindow::_on_license_var_changed() {
    _license_accepted_flag = license_accepted.get();
    if (_license_accepted_flag) _stop_license_blink();
}

void InstallerWindow::_start_license_blink() {
    if (_license_blinking) return;
    _license_blinking = true;
    _license_blink_state = false;
    _license_blink_tick();
}

void InstallerWindow::_license_blink_tick() {
    if (!_license_blinking) return;
    _license_blink_state = !_license_blink_state;
    // The widgets go with the window; a late tick must not touch them.
    if (root && license_checkbutton)
        set_text_colour(license_checkbutton,
                        _license_blink_state ? kBlinkRed : _license_default_fg);
    if (root) QTimer::singleShot(kBlinkPhaseMs, root, [this] { _license_blink_tick(); });
}

void InstallerWindow::_stop_license_blink() {
    _license_blinking = false;
    if (root && license_checkbutton) set_text_colour(license_checkbutton, _license_default_fg);
}

void InstallerWindow::on_cancel() {
    // A close request while one of the window's boxes is open waits for that box; once the
    // window is closing there is nothing left to cancel.
    if (closing() || modal_running()) return;
    if (install_started) {
        const auto answer = show_box(QMessageBox::Question, QStringLiteral("Cancel"),
                                     QStringLiteral("Installation is in progress. Abort?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // The installation may have ended (and closed the window) while the question was open.
        if (answer != QMessageBox::Yes || closing()) return;
        cancelled = true;
        _spinner_stop();
        _stop_license_blink();
    }
    destroy_root();
}

void InstallerWindow::fatal(const QString& title, const QString& message) {
    try {
        post([this, title, message] {
            // Last recorded first: the shortcuts go before the program they point at. A file
            // that cannot be deleted is skipped.
            remove_created_files(platform(), created_files, created_files_folder);
            _spinner_stop();
            _stop_license_blink();
            show_box(QMessageBox::Critical, title, message);
            destroy_root();
        });
    } catch (...) {
        // The window is gone (a cancel closed it): nothing is deleted and nothing is shown.
    }
}

}  // namespace varnel
