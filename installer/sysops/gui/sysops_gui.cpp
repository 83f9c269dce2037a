#include "installer/sysops/gui/sysops_gui.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <QWidget>
#include <stdexcept>

namespace varnel {

void show_error_box(const std::string& title, const std::string& message) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        throw std::runtime_error("no application to show the error box: " + message);
    const QString qtitle = QString::fromStdString(title);
    const QString qmessage = QString::fromStdString(message);
    const auto show = [qtitle, qmessage] { QMessageBox::critical(nullptr, qtitle, qmessage); };
    if (QThread::currentThread() == app->thread()) {
        show();
        return;
    }
    // A worker waits here until the GUI thread has shown and the user has closed the box.
    if (!QMetaObject::invokeMethod(app, show, Qt::BlockingQueuedConnection))
        throw std::runtime_error("could not show the error box: " + message);
}

void install_message_box_error_reporter() { set_error_reporter(&show_error_box); }

void _apply_icon(QWidget* win) {
    try {
        const auto path = installer_icon_path();
        if (!path || win == nullptr) return;
        const QString file = QString::fromStdString(*path);
        // The file may have been deleted since it was written; it is not written again.
        if (!QFileInfo(file).isFile()) return;
        const QIcon icon(file);
        if (icon.availableSizes().isEmpty()) return;
        win->setWindowIcon(icon);
        QApplication::setWindowIcon(icon);
    } catch (...) {
        // A window without the installer icon keeps the default one.
    }
}

}  // namespace varnel
