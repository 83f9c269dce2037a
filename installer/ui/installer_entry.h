// The first step of the installer program's entry: the splash. The packager's start-up
// image, when its interface could be loaded, is wrapped; otherwise the library's own splash
// window is built (and shown and animated by its constructor).
#pragma once

#include <memory>

#include "installer/ui/native_splash_adapter.h"
#include "installer/ui/splash.h"

namespace varnel {

// The native-splash handle: null when no native start-up image interface could be loaded.
std::shared_ptr<NativeSplashModule> native_splash_handle();

std::unique_ptr<Splash> make_entry_splash(std::shared_ptr<NativeSplashModule> native_handle);

}  // namespace varnel
