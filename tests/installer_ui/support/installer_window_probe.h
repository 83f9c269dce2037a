// The tests' way into an installer window: its choices, records, widgets and the state of its
// spinner and blink, read (and, where a test prepares a case, set) under the names the window
// gives them. The window keeps all of this to itself; the probe is its one friend. A probe is
// valid while its window lives.
#pragma once

#include <QColor>
#include <QPointer>
#include <string>
#include <utility>
#include <vector>

#include "installer/ui/installer_window.h"

namespace varnel::testing {

class InstallerWindowProbe {
  public:
    explicit InstallerWindowProbe(InstallerWindow& window) : window_(window) {}

    // The window's top-level widget; null once it is destroyed (or when the gate fired).
    const QPointer<InstallerRoot>& root() const { return window_.root; }

    // The choices, as the widgets bound to them show them, and the flags the worker polls.
    TextVar& install_path() const { return window_.install_path; }
    BoolVar& license_accepted() const { return window_.license_accepted; }
    bool _license_accepted_flag() const { return window_._license_accepted_flag; }
    BoolVar& create_desktop_shortcut() const { return window_.create_desktop_shortcut; }
    BoolVar& launch_after_install() const { return window_.launch_after_install; }
    bool cancelled() const { return window_.cancelled; }

    // Where the payload is looked for beside the installer, and what a failure deletes.
    std::string& installer_path() const { return window_.installer_path; }
    std::vector<std::string>& created_files() const { return window_.created_files; }

    // The widgets that the installation changes, and the spinner's and the blink's state.
    QPlainTextEdit* license_text_widget() const { return window_.license_text_widget; }
    QCheckBox* license_checkbutton() const { return window_.license_checkbutton; }
    QColor _license_default_fg() const { return window_._license_default_fg; }
    IntVar& progress_var() const { return window_.progress_var; }
    QProgressBar* progress_bar() const { return window_.progress_bar; }
    ArcCanvas* spinner_canvas() const { return window_.spinner_canvas; }
    int _spinner_angle() const { return window_._spinner_angle; }
    bool _spinner_running() const { return window_._spinner_running; }
    QLabel* status_label() const { return window_.status_label; }
    QPushButton* install_btn() const { return window_.install_btn; }
    bool _license_blinking() const { return window_._license_blinking; }

    // The steps only the window and its worker take, for the tests of each step.
    void _spinner_start() const { window_._spinner_start(); }
    void _spinner_stop() const { window_._spinner_stop(); }
    void _start_license_blink() const { window_._start_license_blink(); }
    void _copy_file_animated(const std::string& src, const std::string& dst, int lo, int hi) const {
        window_._copy_file_animated(src, dst, lo, hi);
    }
    void _copytree_animated(const std::string& src_dir, const std::string& dst_dir, int lo,
                            int hi) const {
        window_._copytree_animated(src_dir, dst_dir, lo, hi);
    }

  private:
    InstallerWindow& window_;
};

// A window built together with its probe: `auto&& [window, state] = ProbedWindow(args...);`
// takes the window's constructor arguments.
struct ProbedWindow {
    template <typename... Args>
    explicit ProbedWindow(Args&&... args) : window(std::forward<Args>(args)...), state(window) {}
    InstallerWindow window;
    InstallerWindowProbe state;
};

}  // namespace varnel::testing
