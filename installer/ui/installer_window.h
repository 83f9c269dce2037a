// The installer's only window and the owner of the installation's state. Its constructor
// decides first whether this process may install at all (the elevation gate); otherwise it
// builds the window hidden, takes over from the splash and shows the window. `run` then
// runs the event loop until the window is destroyed by a cancel, a failure or the end of
// the installation.
//
// Two threads meet here. The event loop's thread owns every widget and variable. The
// installation worker (_run_installation) touches none of them: it reports through
// update_progress and fatal and hands other work over by posting (posting.h). The two
// flags that the worker polls while it waits for the agreement are atomic.
#pragma once

#include <QColor>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "installer/sysops/config.h"
#include "installer/ui/arc_canvas.h"
#include "installer/ui/posting.h"
#include "installer/ui/splash.h"
#include "installer/ui/variables.h"

class QCheckBox;
class QDialog;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace varnel {

class InstallerWindow;
namespace testing {
class InstallerWindowProbe;
}

// The top-level window: its close request goes to on_cancel instead of closing it.
class InstallerRoot : public QWidget {
    Q_OBJECT
  public:
    explicit InstallerRoot(InstallerWindow& owner) : owner_(owner) {}

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    InstallerWindow& owner_;
};

class InstallerWindow {
  public:
    static constexpr QSize kSize{650, 600};

    // With the gate fired the process ends inside the constructor; should the relaunch
    // return (a test platform), no window exists and run() returns at once. `splash` is
    // driven and closed here but not owned.
    explicit InstallerWindow(Splash* splash = nullptr, const Config& cfg = shipped_config());
    // Waits for a worker that is still running (the installer program itself ends the
    // process instead of destroying a window whose worker may still run).
    ~InstallerWindow();
    InstallerWindow(const InstallerWindow&) = delete;
    InstallerWindow& operator=(const InstallerWindow&) = delete;

    // Runs the event loop until `root` is destroyed.
    void run();

    // --- spinner, progress and folder choice (GUI thread unless said otherwise) ----------
    void browse_folder();
    // Worker thread: posts the bar value and the status text; never throws.
    void update_progress(int percent, const QString& status_text);

    // --- agreement, cancel and failure -------------------------------------------------
    void start_installation();
    void on_cancel();
    // Worker thread: posts the failure handling (delete what was recorded, stop spinner and
    // blink, error box, close); never throws.
    void fatal(const QString& title, const QString& message);

    // True while the worker's thread runs.
    bool worker_running() const { return worker_running_.load(); }
    // Posts an action to the event loop (any thread); throws PostError once the window is
    // gone.
    void post(std::function<void()> action);

    // --- boxes and choosers of the window (GUI thread) --------------------------------------
    // Runs `dialog`'s own event loop. Every box and chooser of the window goes through here,
    // so that the window is never destroyed under one that is still running: a destroy asked
    // for meanwhile closes them and happens once the last one has returned. Once the window
    // is closing nothing more is shown (Rejected).
    int run_modal(QDialog& dialog);
    // A message box over the window, run through run_modal; the button pressed (NoButton when
    // the box was closed by the window's end).
    QMessageBox::StandardButton show_box(
        QMessageBox::Icon icon, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton default_button = QMessageBox::NoButton);
    // True once the window's end has been asked for (it may still wait for a box).
    bool closing() const { return closing_; }

  private:
    // Tests read and set the state below through this probe (tests/installer_ui/support).
    friend class testing::InstallerWindowProbe;
    // Posts the animated copies' reports to the bar and the status line.
    class WindowCopySink;

    // --- steps that only the window itself takes ---------------------------------------
    // The spinner (GUI thread).
    void _spinner_start();
    void _spinner_stop();
    // Animated copying (worker thread; reports are posted, a failed post throws).
    // `new_files` (when given) gets each destination file that was new to its folder.
    void _copy_file_animated(const std::string& src, const std::string& dst, int progress_lo,
                             int progress_hi, std::vector<std::string>* new_files = nullptr);
    void _copytree_animated(const std::string& src_dir, const std::string& dst_dir, int progress_lo,
                            int progress_hi, std::vector<std::string>* new_files = nullptr);
    // The accept box's blink, while the worker waits for the agreement (GUI thread).
    void _start_license_blink();
    // Places the window in the middle of the screen: 650x600+x+y.
    void _center_window();
    // The layout (window_layout.cpp): the rows of the window from top to bottom.
    void _create_widgets();
    void _create_header(QVBoxLayout* outer);
    void _create_folder_box(QWidget* main_frame, QVBoxLayout* main_layout);
    void _create_options_box(QWidget* main_frame, QVBoxLayout* main_layout);
    void _create_agreement_box(QWidget* main_frame, QVBoxLayout* main_layout);
    void _create_progress_rows(QWidget* bottom_frame, QVBoxLayout* bottom_layout);
    void _create_buttons(QWidget* bottom_frame, QVBoxLayout* bottom_layout);
    // One frame of the spinner, then the next one scheduled while it runs.
    void _spinner_loop();
    // The write notification of `license_accepted`: the flag the worker polls follows it.
    void _on_license_var_changed();
    // One phase of the accept box's blink, then the next one scheduled while it blinks.
    void _license_blink_tick();
    void _stop_license_blink();
    // The installation itself, on the worker thread (installation_worker.cpp).
    void _run_installation(std::string install_dir, bool want_desktop_shortcut,
                           bool want_start_menu_shortcut, bool want_launch_after);
    // Its steps.
    struct PayloadSource;
    bool _wait_for_agreement();  // false: the installation was cancelled
    PayloadSource _locate_payload();
    void _remove_unfinished_files(const PayloadSource& payload, const std::string& install_dir);
    bool _copy_payload(const PayloadSource& payload, const std::string& install_dir,
                       const std::string& dest_exe);  // false: failed and reported
    QStringList _create_shortcuts(const std::string& install_dir, const std::string& dest_exe,
                                  bool want_desktop, bool want_start_menu);
    void _post_summary(const std::string& install_dir, const std::string& dest_exe,
                       const QStringList& not_created, bool want_launch_after);

    // Destroys the window: no more posts, the event loop of run() ends. With a box or
    // chooser still running its own loop, those are closed first and the window goes once
    // they have returned.
    void destroy_root();
    void delete_root_now();

    // True while a box or chooser of the window runs its own loop.
    bool modal_running() const { return !open_dialogs_.empty(); }

    // --- state ---------------------------------------------------------------------------
    const Config cfg;
    Splash* _splash = nullptr;
    QPointer<InstallerRoot> root;
    TextVar install_path;
    BoolVar license_accepted{false};
    std::atomic<bool> _license_accepted_flag{false};
    BoolVar create_desktop_shortcut{true};
    BoolVar create_start_menu_shortcut{true};
    BoolVar launch_after_install{false};
    std::atomic<bool> cancelled{false};
    std::string installer_path;
    // Appended by the worker only; read by the failure action it posts after its last
    // append.
    std::vector<std::string> created_files;
    // The installation folder of created_files: those inside it are removed through it.
    std::string created_files_folder;
    bool install_started = false;

    // Widgets of the window that later steps change after it is laid out.
    QPlainTextEdit* license_text_widget = nullptr;
    QCheckBox* license_checkbutton = nullptr;
    QColor _license_default_fg;
    IntVar progress_var{0};
    QProgressBar* progress_bar = nullptr;
    ArcCanvas* spinner_canvas = nullptr;
    int _spinner_angle = 0;
    bool _spinner_running = false;
    QLabel* status_label = nullptr;
    QPushButton* install_btn = nullptr;

    // Blink of the accept box.
    bool _license_blinking = false;
    bool _license_blink_state = false;

    bool closing_ = false;
    // The boxes and choosers whose loops run, outermost first: one entry per run_modal call
    // that has not returned (an entry goes null if its dialog is deleted, yet stays until
    // that call returns).
    std::vector<QPointer<QDialog>> open_dialogs_;

    std::shared_ptr<PostChannel> channel_;
    std::thread worker_;
    std::atomic<bool> worker_running_{false};
};

}  // namespace varnel
