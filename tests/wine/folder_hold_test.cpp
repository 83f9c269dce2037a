// One installer at a time in a folder on the real Win32 facilities: the hold is met under every
// name of the folder, a second run waits until the first gives it up, and a missing folder says
// why.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "installer/sysops/platform.h"
#include "wine_support.h"

namespace {

using wine_test::wide;

// A run of the installer on its own thread (the hold belongs to the thread that took it),
// holding `folder` until told to let go.
class OtherRun {
  public:
    OtherRun(varnel::Platform& platform, const std::string& folder)
        : thread_([&platform, folder, this] {
              std::string error;
              auto hold = platform.hold_folder(folder, false, error);
              held_.set_value(hold != nullptr);
              let_go_.get_future().wait();
          }) {}
    ~OtherRun() {
        let_go();
        thread_.join();
    }
    bool held() { return held_future_.get(); }
    void let_go() {
        if (!let_go_sent_) let_go_.set_value();
        let_go_sent_ = true;
    }

  private:
    std::promise<bool> held_;
    std::future<bool> held_future_ = held_.get_future();
    std::promise<void> let_go_;
    bool let_go_sent_ = false;
    std::thread thread_;
};

class WindowsFolderHold : public ::testing::Test {
  protected:
    WindowsFolderHold() : dir(root / "Qor Lumet Installation"), other(root / "Other") {
        EXPECT_TRUE(CreateDirectoryW(wide(dir).c_str(), nullptr));
        EXPECT_TRUE(CreateDirectoryW(wide(other).c_str(), nullptr));
    }

    std::unique_ptr<varnel::Platform> native = varnel::make_native_platform();
    wine_test::TempFolder root;
    const std::string dir, other;
};

TEST_F(WindowsFolderHold, AFolderHeldByAnotherRunIsHeldUnderEachOfItsNamesAndFreeOnceLetGo) {
    const std::string short_dir = wine_test::short_name_of(dir);
    ASSERT_FALSE(short_dir.empty());
    ASSERT_NE(short_dir, dir) << "the system made no short name";
    std::string lower = dir;
    CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));

    {
        OtherRun run(*native, dir);
        ASSERT_TRUE(run.held());
        for (const std::string& name : {dir, short_dir, lower, dir + "\\."}) {
            std::string error;
            EXPECT_EQ(native->hold_folder(name, false, error), nullptr) << name;
            EXPECT_EQ(error, "") << name << ": a held folder is no failure";
        }
        std::string error;
        EXPECT_NE(native->hold_folder(other, false, error), nullptr) << error;
    }  // the other run lets go and ends
    std::string error;
    EXPECT_NE(native->hold_folder(dir, false, error), nullptr) << error;
}

TEST_F(WindowsFolderHold, ASecondRunThatWaitsGetsTheFolderWhenTheFirstLetsGo) {
    OtherRun run(*native, dir);
    ASSERT_TRUE(run.held());
    std::promise<void> waiting;
    auto second = std::async(std::launch::async, [&] {
        std::string error;
        waiting.set_value();
        return native->hold_folder(dir, true, error) != nullptr;
    });
    waiting.get_future().wait();
    // Never before the first lets go, however the threads are scheduled.
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    run.let_go();
    ASSERT_EQ(second.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(second.get());
}

TEST_F(WindowsFolderHold, AMissingFolderIsRefusedWithItsReason) {
    std::string error;
    EXPECT_EQ(native->hold_folder(root / "missing", false, error), nullptr);
    EXPECT_NE(error, "");
}

}  // namespace
