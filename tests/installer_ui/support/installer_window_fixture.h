// What the installer window's tests share: a window on the machine's platform (quiet) inside
// a sandbox, the shipped settings without the elevation gate, and turning the event loop for
// a while.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <thread>

#include "installer/ui/installer_window.h"
#include "support/quiet_platform.h"
#include "support/sandbox.h"

namespace varnel::testing {

inline void process_for(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

inline Config no_elevation() {
    Config cfg = shipped_config();
    cfg.require_admin = false;
    return cfg;
}

// A window on the machine's platform (quiet) inside a sandbox.
struct WindowFixture : ::testing::Test {
    Sandbox box;
    QuietPlatform quiet;
    ScopedPlatform scoped{quiet};
};

}  // namespace varnel::testing
