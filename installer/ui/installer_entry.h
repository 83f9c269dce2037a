// The first step of the installer program's entry: the splash. The packager's start-up
// image, when its interface could be loaded, is wrapped; otherwise the library's own splash
// window is built (and shown and animated by its constructor).
#pragma once

#include <memory>

#include "installer/ui/native_splash_adapter.h"
#include "installer/ui/splash.h"

namespace varnel {

std::unique_ptr<Splash> make_entry_splash(std::shared_ptr<NativeSplashModule> native_handle);

}  // namespace varnel
