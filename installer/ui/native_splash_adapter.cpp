#include "installer/ui/native_splash_adapter.h"

#include <chrono>
#include <thread>
#include <utility>

namespace varnel {

NativeSplashAdapter::NativeSplashAdapter(std::shared_ptr<NativeSplashModule> module)
    : _m(std::move(module)) {}

void NativeSplashAdapter::spin(int min_ms) {
    if (min_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(min_ms));
}

void NativeSplashAdapter::close() {
    try {
        if (_m && _m->is_alive()) _m->close();
    } catch (...) {
        // The image belongs to the packager; failing to remove it must not stop the installer.
    }
}

}  // namespace varnel
