// The status-row spinner, the folder chooser, progress reports and the window's side of the
// animated copies.
#include <QFileDialog>
#include <QLabel>
#include <QTimer>

#include "installer/ui/animated_copy.h"
#include "installer/ui/installer_window.h"

namespace varnel {
namespace {

constexpr int kSpinnerStep = 18;  // degrees per frame, clockwise
constexpr int kSpinnerFrameMs = 30;

}  // namespace

// Posts each copy report to the window; a failed post ends the copy.
class InstallerWindow::WindowCopySink : public CopyProgressSink {
  public:
    explicit WindowCopySink(InstallerWindow& window) : window_(window) {}

    void progress(int percent) override {
        InstallerWindow* w = &window_;
        window_.post([w, percent] { w->progress_var.set(percent); });
    }

    void file(int percent, const std::string& rel) override {
        InstallerWindow* w = &window_;
        window_.post(
            [w, percent, text = QStringLiteral("Copying: ") + QString::fromStdString(rel)] {
                w->progress_var.set(percent);
                w->status_label->setText(text);
            });
    }

  private:
    InstallerWindow& window_;
};

void InstallerWindow::_spinner_start() {
    if (_spinner_running) return;
    _spinner_running = true;
    _spinner_loop();
}

void InstallerWindow::_spinner_stop() { _spinner_running = false; }

void InstallerWindow::_spinner_loop() {
    if (!_spinner_running) return;
    _spinner_angle = ((_spinner_angle - kSpinnerStep) % 360 + 360) % 360;
    if (root && spinner_canvas) spinner_canvas->set_start_angle(_spinner_angle);
    if (root) QTimer::singleShot(kSpinnerFrameMs, root, [this] { _spinner_loop(); });
}

void InstallerWindow::browse_folder() {
    // The chooser runs its own loop through run_modal, so that the end of the installation
    // meanwhile closes it instead of freeing it under that loop.
    QFileDialog chooser(root, QStringLiteral("Select installation folder"));
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly, true);
    if (run_modal(chooser) != QDialog::Accepted || closing()) return;
    const QString chosen = chooser.selectedFiles().value(0);
    if (!chosen.isEmpty()) install_path.set(chosen);
}

void InstallerWindow::update_progress(int percent, const QString& status_text) {
    try {
        post([this, percent, status_text] {
            progress_var.set(percent);
            status_label->setText(status_text);
        });
    } catch (...) {
        // The window is gone; nobody is left to show the progress to.
    }
}

void InstallerWindow::_copy_file_animated(const std::string& src, const std::string& dst,
                                          int progress_lo, int progress_hi,
                                          std::vector<std::string>* new_files) {
    WindowCopySink sink(*this);
    copy_file_animated(platform(), src, dst, progress_lo, progress_hi, sink, system_seconds,
                       new_files);
}

void InstallerWindow::_copytree_animated(const std::string& src_dir, const std::string& dst_dir,
                                         int progress_lo, int progress_hi,
                                         std::vector<std::string>* new_files) {
    WindowCopySink sink(*this);
    copytree_animated(platform(), src_dir, dst_dir, progress_lo, progress_hi, sink, system_seconds,
                      new_files);
}

}  // namespace varnel
