// The installation itself, on the worker thread: end running copies, wait for the agreement,
// prepare the folder, copy the payload (with retries), shortcuts, registration, and the
// summary. Every step reports first; every failure ends in fatal.
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "installer/sysops/path_join.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "installer/ui/animated_copy.h"
#include "installer/ui/installer_window.h"
#include "installer/ui/packager.h"

namespace varnel {
namespace {

constexpr auto kAgreementPoll = std::chrono::milliseconds(50);
constexpr auto kSettleAfterClose = std::chrono::milliseconds(500);

QString qstr(const std::string& text) { return QString::fromStdString(text); }

// The success test of a copy attempt: the program file is there and not empty.
bool program_file_landed(Platform& sys, const std::string& path) {
    std::string error;
    const auto size = sys.file_size(path, error);
    return size && *size > 0;
}

}  // namespace

void InstallerWindow::_run_installation(std::string install_dir, bool want_desktop_shortcut,
                                        bool want_start_menu_shortcut, bool want_launch_after) {
    Platform& sys = platform();
    try {
        // 1. End running copies of the program.
        update_progress(15, QStringLiteral("Closing previous version..."));
        close_process(join_path(sys, install_dir, cfg.exe_filename));

        // 2. Wait for the agreement.
        update_progress(30, QStringLiteral("Waiting for license acceptance..."));
        if (!_license_accepted_flag) post([this] { _start_license_blink(); });
        while (!_license_accepted_flag && !cancelled) std::this_thread::sleep_for(kAgreementPoll);
        post([this] { _stop_license_blink(); });
        if (cancelled) return;

        // 3. The installation folder.
        update_progress(40, QStringLiteral("Preparing folder..."));
        if (!ensure_directory(install_dir)) {
            fatal(QStringLiteral("Error"), QStringLiteral("Could not create the folder."));
            return;
        }

        // 4. The payload: find it, check it, copy it.
        update_progress(50, QStringLiteral("Copying files..."));
        std::string exe_src;
        std::string copy_src;
        if (const auto extraction = packager_extraction_dir()) {
            const PayloadLocation found = _find_embedded(*extraction, cfg);
            exe_src = found.exe_src;
            copy_src = found.copy_src;
        } else {
            const std::string installer_dir = parent_folder(sys, installer_path);
            if (cfg.one_file) {
                exe_src = copy_src = join_path(sys, installer_dir, cfg.exe_filename);
            } else {
                copy_src = join_path(sys, installer_dir, cfg.folder_name);
                exe_src = join_path(sys, copy_src, cfg.exe_filename);
            }
        }
        // A folder of that name is no program (with a folder payload named like the program,
        // as on POSIX, the lookup's last answer is the payload folder itself).
        if (!sys.is_regular_file(exe_src)) {
            fatal(QStringLiteral("Error"),
                  QStringLiteral("Program file not found:\n") + qstr(exe_src));
            return;
        }
        const std::string dest_exe = join_path(sys, install_dir, cfg.exe_filename);
        // A failure deletes only what this run made: the program of an earlier installation
        // (or a user's own file of that name) is overwritten by the copy but never deleted.
        const bool program_was_there = sys.exists(dest_exe);
        close_process(dest_exe);
        sys.sleep_for(kSettleAfterClose);

        bool copied = false;
        for (int attempt = 0; attempt < cfg.max_attempts && !copied; ++attempt) {
            try {
                if (cfg.one_file)
                    _copy_file_animated(copy_src, dest_exe, 50, 70);
                else
                    _copytree_animated(copy_src, install_dir, 50, 70);
                if (program_file_landed(sys, dest_exe)) {
                    if (!program_was_there) created_files.push_back(dest_exe);
                    copied = true;
                }
            } catch (...) {
                // A plain copy may still get the files over; only a later attempt's test
                // decides.
                if (cfg.one_file)
                    copy_file_plain(sys, copy_src, dest_exe);
                else
                    copy_tree_plain(sys, copy_src, install_dir);
                sys.sleep_for(cfg.retry_delay);
            }
        }
        if (!copied) {
            fatal(QStringLiteral("Error"),
                  cfg.one_file ? QStringLiteral("Could not copy the program file.")
                               : QStringLiteral("Could not copy the program folder."));
            return;
        }

        // 5. Optional write access for ordinary users.
        if (cfg.admin_mode == "installer_only" && cfg.grant_folder_write) {
            update_progress(74,
                            QStringLiteral("Granting write access to the installation folder..."));
            grant_users_write_access(install_dir, cfg);
        }

        // 6. Shortcuts.
        update_progress(75, QStringLiteral("Creating shortcuts..."));
        QStringList shortcut_errors;
        const std::string link_name = shortcut_file_name(cfg);
        if (want_desktop_shortcut) {
            const std::string desktop = find_desktop_path(cfg);
            if (!desktop.empty()) {
                const std::string link = join_path(sys, desktop, link_name);
                const bool link_was_there = sys.exists(link);
                if (create_shortcut(dest_exe, link, install_dir, dest_exe, cfg)) {
                    if (!link_was_there) created_files.push_back(link);
                } else {
                    shortcut_errors << QStringLiteral("desktop");
                }
            }
        }
        if (want_start_menu_shortcut) {
            const std::string menu = find_start_menu_path(cfg);
            if (!menu.empty()) {
                std::string error;
                if (!sys.create_directories(menu, error)) throw std::runtime_error(error);
                const std::string link = join_path(sys, menu, link_name);
                const bool link_was_there = sys.exists(link);
                if (create_shortcut(dest_exe, link, install_dir, dest_exe, cfg)) {
                    if (!link_was_there) created_files.push_back(link);
                } else {
                    shortcut_errors << QStringLiteral("Start menu");
                }
            }
        }

        // 7. The uninstall script and entry; their failures are not the installation's.
        update_progress(82, QStringLiteral("Registering in the system..."));
        register_uninstaller(install_dir, dest_exe, cfg);

        // 8. Done.
        update_progress(100, QStringLiteral("Installation complete!"));
        QStringList summary{qstr(cfg.app_name) + QStringLiteral(" v") + qstr(cfg.app_version) +
                                QStringLiteral(" has been installed."),
                            QString(), QStringLiteral("Folder: ") + qstr(install_dir)};
        if (!shortcut_errors.isEmpty())
            summary << QString() << QStringLiteral("Not created: ") + shortcut_errors.join(", ");
        auto _finish = [this, summary, install_dir, dest_exe, want_launch_after] {
            _spinner_stop();
            show_box(QMessageBox::Information, QStringLiteral("Done"), summary.join('\n'));
            if (want_launch_after) QProcess::startDetached(qstr(dest_exe), {}, qstr(install_dir));
            destroy_root();
        };
        post(_finish);
    } catch (const std::exception& error) {
        // Our own error texts (the system's descriptions included) are UTF-8 on every
        // platform; the local code page would garble a non-English Windows message.
        fatal(QStringLiteral("Error"), QString::fromUtf8(error.what()));
    } catch (...) {
        fatal(QStringLiteral("Error"), QStringLiteral("Unknown error"));
    }
}

}  // namespace varnel
