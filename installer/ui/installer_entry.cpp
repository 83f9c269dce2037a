#include "installer/ui/installer_entry.h"

#include <utility>

#include "installer/ui/splash_screen.h"

namespace varnel {

std::unique_ptr<Splash> make_entry_splash(std::shared_ptr<NativeSplashModule> native_handle) {
    if (native_handle) return std::make_unique<NativeSplashAdapter>(std::move(native_handle));
    return std::make_unique<SplashScreen>();
}

}  // namespace varnel
