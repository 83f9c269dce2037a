#include "installer/sysops/gui/uninstaller_dialogs.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <cstdio>

#include "app_icon/icon_data.h"
#include "installer/sysops/gui/qt_text.h"
#include "installer/sysops/path_join.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "installer/sysops/uninstall_summary.h"

namespace varnel {
namespace {

constexpr int kBoxIconSize = 64;

// Every size the .ico holds, so that the box's picture is drawn from the large one.
QIcon application_icon() {
    QByteArray ico = QByteArray::fromBase64(QByteArray(APP_ICON_B64));
    QBuffer buffer(&ico);
    QImageReader reader(&buffer, "ICO");
    QIcon icon;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i)) break;
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// A box with the application icon as its window icon and, unless a standard icon is asked
// for, as its picture.
void dress(QMessageBox& box, const QIcon& icon, QMessageBox::Icon standard) {
    box.setWindowIcon(icon);
    box.setTextFormat(Qt::PlainText);  // paths may hold '<' and '&'
    if (standard == QMessageBox::NoIcon && !icon.isNull())
        box.setIconPixmap(icon.pixmap(kBoxIconSize, kBoxIconSize));
    else
        box.setIcon(standard);
}

void show_box(const QIcon& icon, QMessageBox::Icon standard, const std::string& title,
              const std::string& text) {
    // Also on the error stream, for whoever started the uninstaller from a console.
    std::fprintf(stderr, "%s\n%s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    QMessageBox box;
    dress(box, icon, standard);
    box.setWindowTitle(qstr(title));
    box.setText(qstr(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

}  // namespace

int run_uninstaller(const std::vector<qor::ShippedFile>& shipped_files, bool elevated) {
    const QIcon icon = application_icon();
    if (!icon.isNull()) QApplication::setWindowIcon(icon);

    UninstallRequest request;
    request.program_path = platform().executable_path();
    request.payload_files = shipped_files;
    request.desktop_entry_icon = platform().shell_link_icon_beside_program();
    if (request.desktop_entry_icon)
        request.desktop_entry_icon_bytes = platform().shell_link_icon_bytes().value_or("");
    // The folder is opened here, once, and the removal works in what was opened.
    InstallationCheck check = check_installation(request);
    switch (uninstaller_first_step(check, elevated)) {
        case UninstallerStep::NotAnInstallation:
            show_box(icon, QMessageBox::Warning, not_installation_title(),
                     not_installation_message(check));
            return 1;
        case UninstallerStep::AskForRights: {
            // As the installer does; the elevated copy asks the question, and its outcome is
            // this run's.
            const ElevatedRun run = run_elevated_copy({"--uninstall"});
            switch (run.outcome) {
                case ElevatedRun::Outcome::Finished:
                    return run.exit_code;
                case ElevatedRun::Outcome::Refused:
                    show_box(icon, QMessageBox::Warning, uninstall_question_title(),
                             rights_refused_message(check.install_dir));
                    return 1;
                case ElevatedRun::Outcome::NotStarted:
                    break;
            }
            show_box(icon, QMessageBox::Warning, uninstall_question_title(),
                     rights_needed_message(check.install_dir, false));
            return 1;
        }
        case UninstallerStep::NoWayToAskForRights:
            show_box(icon, QMessageBox::Warning, uninstall_question_title(),
                     rights_needed_message(check.install_dir, true));
            return 1;
        case UninstallerStep::AskTheQuestion:
            break;
    }

    QMessageBox question;
    dress(question, icon, QMessageBox::NoIcon);
    question.setWindowTitle(qstr(uninstall_question_title()));
    question.setText(qstr(uninstall_question(check.install_dir)));
    question.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Removing is the one answer that changes something: it is never the default.
    question.setDefaultButton(QMessageBox::No);
    question.setEscapeButton(QMessageBox::No);
    if (question.exec() != QMessageBox::Yes) return 0;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const UninstallReport report = uninstall_installation(std::move(check), request);
    QApplication::restoreOverrideCursor();

    const bool incomplete = uninstall_incomplete(report);
    show_box(icon, incomplete ? QMessageBox::Warning : QMessageBox::NoIcon,
             uninstall_summary_title(report), uninstall_summary(report));
    return incomplete ? 1 : 0;
}

}  // namespace varnel
