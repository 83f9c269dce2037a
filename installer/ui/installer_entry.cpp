#include "installer/ui/installer_entry.h"

#include <utility>

#include "installer/ui/splash_screen.h"

namespace varnel {

std::shared_ptr<NativeSplashModule> native_splash_handle() {
    // Our packaging appends the payload to the program and shows no start-up image of its own.
    return nullptr;
}

std::unique_ptr<Splash> make_entry_splash(std::shared_ptr<NativeSplashModule> native_handle) {
    if (native_handle) return std::make_unique<NativeSplashAdapter>(std::move(native_handle));
    return std::make_unique<SplashScreen>();
}

}  // namespace varnel
