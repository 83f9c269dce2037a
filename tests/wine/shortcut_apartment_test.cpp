// Shell links written and read on a thread that its program already put in the multi-threaded
// COM apartment (a worker thread of a program that uses COM itself).
#include <windows.h>
// The Windows headers below build on windows.h, which must come first.
#include <gtest/gtest.h>
#include <objbase.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "wine_support.h"

namespace {

using wine_test::wide;

TEST(ShortcutApartment, LinkIsWrittenAndReadOnAMultiThreadedApartmentThread) {
    wine_test::TempFolder dir;
    const std::string install_dir = dir / "Qor Lumet";
    ASSERT_TRUE(CreateDirectoryW(wide(install_dir).c_str(), nullptr));
    const std::string exe = install_dir + "\\main.exe";
    ASSERT_TRUE(CopyFileW(wide(wine_test::helper_exe_path()).c_str(), wide(exe).c_str(), FALSE));
    const std::string link = dir / "Qor Lumet.lnk";
    const std::unique_ptr<varnel::Platform> native = varnel::make_native_platform();

    HRESULT joined = E_FAIL;
    bool written = false;
    std::optional<std::string> read_there;
    std::thread worker([&] {
        joined = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        written = varnel::create_shortcut(exe, link, install_dir, exe);
        read_there = native->read_shell_link_target(link);
        if (SUCCEEDED(joined)) CoUninitialize();
    });
    worker.join();

    ASSERT_EQ(joined, S_OK) << "the thread did not enter the multi-threaded apartment";
    EXPECT_TRUE(written);
    EXPECT_EQ(read_there, exe);
    // The link is a real one: read again on a thread of its own apartment model.
    EXPECT_EQ(native->read_shell_link_target(link), exe);
}

}  // namespace
