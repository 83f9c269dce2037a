// The error box of the system operations (ensure_directory) as the installer window shows
// it: the worker hands the box to the window's event loop and waits until the user has
// closed it. Once the window is gone the wait ends with PostError instead of blocking.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "installer/sysops/sysops.h"
#include "installer/ui/posting.h"

namespace varnel {

// `show` shows the box on the GUI thread and returns once the user has closed it.
using ShowErrorBox = std::function<void(const QString& title, const QString& message)>;

ErrorReporter make_window_error_reporter(std::shared_ptr<PostChannel> channel, ShowErrorBox show);

}  // namespace varnel
