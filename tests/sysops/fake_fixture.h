// A test fixture that installs an in-memory, Windows-style platform for each test, and the
// installer's settings as the Windows build ships them.
#pragma once

#include <gtest/gtest.h>

#include "installer/sysops/config.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "installer/sysops/testing/fake_platform.h"

namespace varnel::testing {

inline Config windows_config() {
    Config cfg = shipped_config();
    cfg.exe_filename = "main.exe";
    cfg.shortcut_suffix = ".lnk";
    return cfg;
}

class FakeSysopsTest : public ::testing::Test {
  protected:
    FakePlatform fake;
    ScopedPlatform scoped{fake};
    Config cfg = windows_config();
};

}  // namespace varnel::testing
