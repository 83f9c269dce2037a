#include "installer/sysops/platform.h"

#include <atomic>

namespace varnel {
namespace {

std::atomic<Platform*> g_installed{nullptr};

Platform& native_platform() {
    static const std::unique_ptr<Platform> native = make_native_platform();
    return *native;
}

}  // namespace

Platform& platform() {
    if (Platform* p = g_installed.load()) return *p;
    return native_platform();
}

void set_platform(Platform* p) { g_installed.store(p); }

}  // namespace varnel
