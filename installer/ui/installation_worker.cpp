// The installation itself, on the worker thread: end running copies, wait for the agreement,
// prepare the folder, copy the payload (with retries), shortcuts, registration, and the
// summary. Every step reports first; every failure ends in fatal.
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "installer/sysops/gui/qt_text.h"
#include "installer/sysops/path_join.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "installer/sysops/unfinished_files.h"
#include "installer/ui/animated_copy.h"
#include "installer/ui/extraction_state.h"
#include "installer/ui/installed_content_check.h"
#include "installer/ui/installer_window.h"

namespace varnel {
namespace {

constexpr auto kAgreementPoll = std::chrono::milliseconds(50);
constexpr auto kSettleAfterClose = std::chrono::milliseconds(500);

}  // namespace

// Where the payload is read from, and what the installed files are compared with.
struct InstallerWindow::PayloadSource {
    std::string exe_src;   // the program file in the payload
    std::string copy_src;  // the program file (one-file payload) or the program folder
    // The build's record of the program folder, which the unpacked payload was checked against;
    // without it the installed files are compared with their sources.
    std::optional<std::vector<qor::ShippedFile>> record;
};

void InstallerWindow::_run_installation(std::string install_dir, bool want_desktop_shortcut,
                                        bool want_start_menu_shortcut, bool want_launch_after) {
    Platform& sys = platform();
    created_files_folder = install_dir;
    try {
        // 1. End running copies of the program.
        update_progress(15, QStringLiteral("Closing previous version..."));
        const std::string dest_exe = join_path(sys, install_dir, cfg.exe_filename);
        close_process(dest_exe);

        // 2. Wait for the agreement.
        update_progress(30, QStringLiteral("Waiting for license acceptance..."));
        if (!_wait_for_agreement()) return;

        // 3. The installation folder.
        update_progress(40, QStringLiteral("Preparing folder..."));
        if (!ensure_directory(install_dir)) {
            fatal(QStringLiteral("Error"), QStringLiteral("Could not create the folder."));
            return;
        }
        // One installer at a time in a folder: a second one waits here until the first ends.
        std::string hold_error;
        std::unique_ptr<FolderHold> folder_held = sys.hold_folder(install_dir, false, hold_error);
        if (!folder_held && hold_error.empty()) {
            update_progress(40, QStringLiteral("Waiting for the other installation into this "
                                               "folder to finish..."));
            folder_held = sys.hold_folder(install_dir, true, hold_error);
        }

        // 4. The payload: find it, check it, copy it.
        update_progress(50, QStringLiteral("Copying files..."));
        const PayloadSource payload = _locate_payload();
        // A folder of that name is no program (with a folder payload named like the program,
        // as on POSIX, the lookup's last answer is the payload folder itself).
        if (!sys.is_regular_file(payload.exe_src)) {
            fatal(QStringLiteral("Error"),
                  QStringLiteral("Program file not found:\n") + qstr(payload.exe_src));
            return;
        }
        close_process(dest_exe);
        sys.sleep_for(kSettleAfterClose);
        _remove_unfinished_files(payload, install_dir);
        if (!_copy_payload(payload, install_dir, dest_exe)) return;

        // 5. Optional write access for ordinary users.
        if (cfg.admin_mode == "installer_only" && cfg.grant_folder_write) {
            update_progress(74,
                            QStringLiteral("Granting write access to the installation folder..."));
            grant_users_write_access(install_dir, cfg);
        }

        // 6. Shortcuts.
        update_progress(75, QStringLiteral("Creating shortcuts..."));
        QStringList not_created = _create_shortcuts(install_dir, dest_exe, want_desktop_shortcut,
                                                    want_start_menu_shortcut);

        // 7. The uninstall script and entry; their failures are not the installation's.
        update_progress(82, QStringLiteral("Registering in the system..."));
        bool entry_written = false;
        const std::string script = register_uninstaller(install_dir, dest_exe, cfg, &entry_written);
        // The summary names what is missing, as it does for the links.
        if (!sys.is_regular_file(script)) not_created << QStringLiteral("uninstall script");
        if (!entry_written) not_created << QStringLiteral("uninstall entry");

        // 8. Done.
        update_progress(100, QStringLiteral("Installation complete!"));
        _post_summary(install_dir, dest_exe, not_created, want_launch_after);
    } catch (const std::exception& error) {
        // Our own error texts (the system's descriptions included) are UTF-8 on every
        // platform; the local code page would garble a non-English Windows message.
        fatal(QStringLiteral("Error"), QString::fromUtf8(error.what()));
    } catch (...) {
        fatal(QStringLiteral("Error"), QStringLiteral("Unknown error"));
    }
}

bool InstallerWindow::_wait_for_agreement() {
    if (!_license_accepted_flag) post([this] { _start_license_blink(); });
    while (!_license_accepted_flag && !cancelled) std::this_thread::sleep_for(kAgreementPoll);
    post([this] { _stop_license_blink(); });
    return !cancelled;
}

InstallerWindow::PayloadSource InstallerWindow::_locate_payload() {
    Platform& sys = platform();
    PayloadSource payload;
    if (const auto extraction = packager_extraction_dir()) {
        const PayloadLocation found = _find_embedded(*extraction, cfg);
        payload.exe_src = found.exe_src;
        payload.copy_src = found.copy_src;
        if (!cfg.one_file) payload.record = packager_payload_files();
    } else {
        const std::string installer_dir = parent_folder(sys, installer_path);
        if (cfg.one_file) {
            payload.exe_src = payload.copy_src = join_path(sys, installer_dir, cfg.exe_filename);
        } else {
            payload.copy_src = join_path(sys, installer_dir, cfg.folder_name);
            payload.exe_src = join_path(sys, payload.copy_src, cfg.exe_filename);
        }
    }
    return payload;
}

// What an earlier run that was killed while it wrote left in the folder: its half-written files
// under their temporary names. With the folder held, no other installer is writing them.
void InstallerWindow::_remove_unfinished_files(const PayloadSource& payload,
                                               const std::string& install_dir) {
    std::string error;
    const std::unique_ptr<FolderHandle> folder = platform().open_folder(install_dir, error);
    if (!folder) return;
    std::vector<qor::ShippedFile> recorded =
        payload.record.value_or(std::vector<qor::ShippedFile>{});
    remove_unfinished_files(*folder, own_installation_files(recorded, cfg));
}

// Each file is written beside its name and renamed over it, so an older installation's files
// stay whole until replaced. The files that this run put where nothing stood are removed again
// should the copy fail: unchecked, they are no installation.
bool InstallerWindow::_copy_payload(const PayloadSource& payload, const std::string& install_dir,
                                    const std::string& dest_exe) {
    Platform& sys = platform();
    NewFiles new_files;
    std::string last_error;
    bool copied = false;
    for (int attempt = 0; attempt < cfg.max_attempts && !copied; ++attempt) {
        try {
            if (cfg.one_file)
                _copy_file_animated(payload.copy_src, dest_exe, 50, 70, &new_files);
            else
                _copytree_animated(payload.copy_src, install_dir, 50, 70, &new_files);
            std::optional<std::string> mismatch =
                cfg.one_file
                    ? installed_file_mismatch(sys, payload.copy_src, dest_exe)
                    : installed_tree_mismatch(sys, payload.copy_src, install_dir, payload.record);
            // An empty program file is no program, whatever its source holds.
            std::string ignored;
            if (!mismatch && sys.file_size(dest_exe, ignored).value_or(0) == 0)
                mismatch = dest_exe + ": the program file is empty";
            if (mismatch)
                last_error = *mismatch;
            else
                copied = true;
        } catch (const std::exception& error) {
            last_error = error.what();
            // A plain copy may still get the files over; only a later attempt's test decides.
            if (cfg.one_file)
                copy_file_plain(sys, payload.copy_src, dest_exe, &new_files);
            else
                copy_tree_plain(sys, payload.copy_src, install_dir, &new_files);
            sys.sleep_for(cfg.retry_delay);
        }
    }
    if (!copied) {
        created_files.insert(created_files.end(), new_files.begin(), new_files.end());
        QString message = cfg.one_file ? QStringLiteral("Could not copy the program file.")
                                       : QStringLiteral("Could not copy the program folder.");
        if (!last_error.empty()) message += QStringLiteral("\n\n") + qstr(last_error);
        fatal(QStringLiteral("Error"), message);
        return false;
    }
    // Checked: a later failure removes the program file only when this run made it, and keeps
    // the other installed files.
    if (std::find(new_files.begin(), new_files.end(), dest_exe) != new_files.end())
        created_files.push_back(dest_exe);
    return true;
}

// The shortcuts asked for; returns the names of those that could not be written. The
// Start-menu folder is made before any link is written: its failure ends the installation
// while an earlier installation's links are still as they were.
QStringList InstallerWindow::_create_shortcuts(const std::string& install_dir,
                                               const std::string& dest_exe, bool want_desktop,
                                               bool want_start_menu) {
    Platform& sys = platform();
    const std::string menu = want_start_menu ? find_start_menu_path(cfg) : "";
    if (!menu.empty()) {
        std::string error;
        if (!sys.create_directories(menu, error)) throw std::runtime_error(menu + ": " + error);
    }
    const std::string desktop = want_desktop ? find_desktop_path(cfg) : "";
    QStringList not_created;
    const auto write_link = [&](const std::string& folder, const QString& what) {
        if (folder.empty()) return;
        const std::string link = join_path(sys, folder, shortcut_file_name(cfg));
        const bool link_was_there = sys.exists(link);
        if (!create_shortcut(dest_exe, link, install_dir, dest_exe, cfg))
            not_created << what;
        else if (!link_was_there)
            created_files.push_back(link);
    };
    write_link(desktop, QStringLiteral("desktop"));
    write_link(menu, QStringLiteral("Start menu"));
    return not_created;
}

void InstallerWindow::_post_summary(const std::string& install_dir, const std::string& dest_exe,
                                    const QStringList& not_created, bool want_launch_after) {
    QStringList summary{qstr(cfg.app_name) + QStringLiteral(" v") + qstr(cfg.app_version) +
                            QStringLiteral(" has been installed."),
                        QString(), QStringLiteral("Folder: ") + qstr(install_dir)};
    if (!not_created.isEmpty())
        summary << QString() << QStringLiteral("Not created: ") + not_created.join(", ");
    auto _finish = [this, summary, install_dir, dest_exe, want_launch_after] {
        _spinner_stop();
        show_box(QMessageBox::Information, QStringLiteral("Done"), summary.join('\n'));
        if (want_launch_after) QProcess::startDetached(qstr(dest_exe), {}, qstr(install_dir));
        destroy_root();
    };
    post(_finish);
}

}  // namespace varnel
