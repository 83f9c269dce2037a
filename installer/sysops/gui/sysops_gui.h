// The Qt half of the installer's system operations: the error box of ensure_directory and
// the window-touching half of the installer icon. Only this piece needs Qt.
#pragma once

#include <string>

#include "installer/sysops/sysops.h"

class QWidget;

namespace varnel {

// Shows a critical message box with `title` and `message`. On the GUI thread it is shown
// directly; from any other thread it is handed to the GUI thread and the caller waits until
// the user has closed it. Throws std::runtime_error when there is no application object.
void show_error_box(const std::string& title, const std::string& message);

// Makes show_error_box the reporter of ensure_directory.
void install_message_box_error_reporter();

// Gives `win` the installer icon, and makes it the default icon of every window without one
// of its own. Writes the icon file on first use (installer_icon_path). Never throws; a
// window that cannot get the icon keeps the default one. Call on the GUI thread.
void _apply_icon(QWidget* win);

}  // namespace varnel
