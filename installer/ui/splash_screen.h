// The library's own splash: a small borderless top-most window with the product name, a
// ring with a turning arc and a waiting message. No event loop runs while the installer
// starts, so the arc is turned by hand inside pump, spin and the constructor: one frame,
// a forced processing of pending window events, a 20 ms sleep.
#pragma once

#include <QSize>
#include <QWidget>

#include "installer/ui/arc_canvas.h"
#include "installer/ui/splash.h"

namespace varnel {

class SplashScreen : public Splash {
  public:
    static constexpr QSize kSize{360, 200};
    static constexpr int kStep = 18;  // degrees per frame, clockwise

    // Builds and shows the window, then animates it for 250 ms. Failures other than the
    // top-most request reach the caller.
    SplashScreen();
    ~SplashScreen() override;

    void pump() override;
    void spin(int min_ms) override;
    void close() override;

    // One frame: the arc turns 18 degrees clockwise.
    void _tick();

    QWidget* root = nullptr;  // the splash's own top-level window; null once closed
    ArcCanvas* canvas = nullptr;
    int _angle = 0;  // start angle of the arc, 0..359

  private:
    // One frame followed by event processing and the frame's sleep; false once the window
    // is gone.
    bool frame();
};

}  // namespace varnel
