// A splash over the start-up image that a packager can show natively before any of the
// installer's own code runs. It creates no window: it can only wait and remove the image.
#pragma once

#include <memory>

#include "installer/ui/splash.h"

namespace varnel {

// The packager's start-up image interface: whether the image is still shown, and removing
// it. Either call may throw.
class NativeSplashModule {
  public:
    virtual ~NativeSplashModule() = default;
    virtual bool is_alive() = 0;
    virtual void close() = 0;
};

class NativeSplashAdapter : public Splash {
  public:
    explicit NativeSplashAdapter(std::shared_ptr<NativeSplashModule> module);

    void pump() override {}
    // Sleeps; the image stays as it is.
    void spin(int min_ms) override;
    // Closes the image if it is still shown.
    void close() override;

    std::shared_ptr<NativeSplashModule> _m;
};

}  // namespace varnel
