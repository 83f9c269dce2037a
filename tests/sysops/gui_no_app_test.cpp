// Without an application object the error box cannot be shown: ensure_directory's caller
// gets that failure instead of a silent false.
#include <gtest/gtest.h>

#include <stdexcept>

#include "installer/sysops/gui/sysops_gui.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/testing/fake_platform.h"

namespace varnel::testing {
namespace {

TEST(ErrorBoxWithoutApplicationTest, FailureToShowTheBoxReachesTheCaller) {
    FakePlatform fake;
    ScopedPlatform scoped(fake);
    fake.mkdir_failures["C:\\Qor Lumet"] = "Access is denied.";
    install_message_box_error_reporter();
    EXPECT_THROW(ensure_directory("C:\\Qor Lumet"), std::runtime_error);
    EXPECT_THROW(show_error_box("Error", "text"), std::runtime_error);
    set_error_reporter({});
}

}  // namespace
}  // namespace varnel::testing
