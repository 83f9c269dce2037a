#include "installer/ui/installer_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QStringList>

#include "installer/sysops/gui/qt_text.h"
#include "installer/sysops/gui/sysops_gui.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "installer/ui/elevation_gate.h"
#include "installer/ui/error_reporter.h"
#include "installer/ui/screen_geometry.h"

namespace varnel {
namespace {

std::vector<std::string> command_line() {
    std::vector<std::string> args;
    for (const QString& arg : QCoreApplication::arguments()) args.push_back(arg.toStdString());
    return args;
}

}  // namespace

void InstallerRoot::closeEvent(QCloseEvent* event) {
    event->ignore();
    owner_.on_cancel();
}

InstallerWindow::InstallerWindow(Splash* splash, const Config& config)
    : cfg(config), _splash(splash) {
    if (elevation_gate_fires(
            cfg.require_admin, [] { return is_admin(); }, command_line())) {
        if (_splash) _splash->close();
        if (!elevation_available()) {
            // A silent exit would leave the user guessing why nothing happened.
            QMessageBox::critical(nullptr, qstr(elevation_unavailable_title()),
                                  qstr(elevation_unavailable_message(cfg.app_name)));
            platform().exit_process(1);
            return;  // only where the platform's exit returns
        }
        run_as_admin_silent();
        return;  // only where the platform's exit returns
    }

    root = new InstallerRoot(*this);
    channel_ = PostChannel::create(root);
    QObject::connect(root, &QObject::destroyed, [channel = channel_] { channel->close(); });
    root->setWindowTitle(QStringLiteral("Installing ") + qstr(cfg.app_name) + QStringLiteral(" v") +
                         qstr(cfg.app_version));
    root->setFixedSize(kSize);
    _apply_icon(root);
    if (_splash) _splash->pump();

    install_path.set(QString::fromStdString(get_default_install_dir(cfg)));
    license_accepted.on_write([this] { _on_license_var_changed(); });
    installer_path = QCoreApplication::applicationFilePath().toStdString();
    // ensure_directory's error box: shown on this window's event loop while the worker waits.
    set_error_reporter(
        make_window_error_reporter(channel_, [this](const QString& title, const QString& message) {
            show_box(QMessageBox::Critical, title, message);
        }));

    _create_widgets();
    _center_window();
    if (_splash) {
        _splash->spin(400);
        _splash->close();
    }
    root->show();
    root->raise();
    root->activateWindow();
}

InstallerWindow::~InstallerWindow() {
    // A worker still waiting for the agreement would wait for ever; let it end quietly.
    cancelled = true;
    if (worker_.joinable()) worker_.join();
    set_error_reporter({});
    if (root) delete root.data();
}

void InstallerWindow::_center_window() {
    QApplication::sendPostedEvents(root, QEvent::LayoutRequest);
    root->move(centred_origin(screen_size(), kSize));
}

void InstallerWindow::run() {
    if (!root) return;
    QEventLoop loop;
    QObject::connect(root, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

void InstallerWindow::post(std::function<void()> action) {
    if (!channel_) throw PostError();
    channel_->post(std::move(action));
}

int InstallerWindow::run_modal(QDialog& dialog) {
    if (closing_) return QDialog::Rejected;
    // Nested loops return innermost first, so this call's entry is the last one when it
    // returns, even should its guard have gone null meanwhile.
    open_dialogs_.emplace_back(&dialog);
    const int result = dialog.exec();
    open_dialogs_.pop_back();
    // The last box has returned: a destroy asked for meanwhile can happen now, from the
    // loop that will also run the deferred deletion.
    if (!modal_running() && closing_) delete_root_now();
    return result;
}

QMessageBox::StandardButton InstallerWindow::show_box(QMessageBox::Icon icon, const QString& title,
                                                      const QString& text,
                                                      QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton default_button) {
    QMessageBox box(icon, title, text, buttons, root);
    if (default_button != QMessageBox::NoButton) box.setDefaultButton(default_button);
    if (run_modal(box) == QDialog::Rejected && box.clickedButton() == nullptr)
        return QMessageBox::NoButton;
    return box.standardButton(box.clickedButton());
}

void InstallerWindow::destroy_root() {
    try {
        closing_ = true;
        if (channel_) channel_->close();
        if (modal_running()) {
            // Deleting the window now would free boxes whose loops still run (they are its
            // children): close them; the last one to return finishes the destroy.
            for (const QPointer<QDialog>& dialog : open_dialogs_)
                if (dialog) dialog->reject();
            return;
        }
        delete_root_now();
    } catch (...) {
    }
}

void InstallerWindow::delete_root_now() {
    try {
        if (root) {
            root->hide();
            root->deleteLater();
        }
    } catch (...) {
    }
}

}  // namespace varnel
