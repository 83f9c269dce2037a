// The installation worker end to end inside the window (offscreen): the real worker, the real
// file system, links and registry below a sandbox; only ending processes by name and the
// length of sleeps are held back (QuietPlatform). The fixture unpacks a payload with the
// program folder and answers the window's boxes; this header brings the window, its probe
// and the sandbox to the worker's tests.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "installer/ui/extraction_state.h"
#include "installer/ui/installer_window.h"
#include "support/installer_window_fixture.h"
#include "support/installer_window_probe.h"
#include "support/modal_answerer.h"
#include "support/quiet_platform.h"
#include "support/sandbox.h"

namespace varnel::testing {

inline const char* const kProgram = "#!/bin/sh\necho started > \"$PWD/launched.txt\"\n";

struct WorkerFixture : ::testing::Test {
    Sandbox box;
    QuietPlatform quiet;
    ScopedPlatform scoped{quiet};
    ModalAnswerer answerer;

    WorkerFixture() {
        // The unpacked payload: the program folder "main" with the program and its parts.
        box.write("extract/main/main", kProgram, true);
        box.write("extract/main/libanalyzer.so", std::string(3000, 'r'));
        box.write("extract/main/liblindrel.so", std::string(3000, 'e'));
        set_packager_extraction_dir(box.path("extract"));
    }
    ~WorkerFixture() override { set_packager_extraction_dir(std::nullopt); }

    std::string target() const { return box.path("programs/Qor Lumet"); }
    std::string desktop_link() const { return box.desktop() + "/Qor Lumet.desktop"; }
    std::string menu_link() const {
        return box.start_menu_base() + "/applications/Qor Lumet/Qor Lumet.desktop";
    }

    // Presses Install (after ticking the agreement when asked) and runs the window until it
    // closes; returns the message boxes it showed.
    std::vector<SeenBox> install(InstallerWindow& window, bool accept_first = true) {
        if (accept_first) InstallerWindowProbe(window).license_checkbutton()->click();
        window.start_installation();
        window.run();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.worker_running(); }, 10000));
        return answerer.boxes();
    }
};

}  // namespace varnel::testing
