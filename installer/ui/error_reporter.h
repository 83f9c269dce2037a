// The error box of the system operations (ensure_directory) as the installer window shows
// it: the worker hands the box to the window's event loop and waits until the user has
// closed it. Once the window is gone the wait ends with PostError instead of blocking.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "installer/sysops/sysops.h"
#include "installer/ui/posting.h"

namespace varnel {

ErrorReporter make_window_error_reporter(std::shared_ptr<PostChannel> channel,
                                         QPointer<QWidget> parent);

}  // namespace varnel
