// The installer's splash, shown from the start of the program until the installer window
// is ready. Two splashes stand behind this interface: the library's own window
// (SplashScreen) and a wrapper over a start-up image that a packager shows natively
// (NativeSplashAdapter). All three operations run on the GUI thread and never fail towards
// the caller.
#pragma once

namespace varnel {

class Splash {
  public:
    virtual ~Splash() = default;
    // A few animation frames while the caller builds its window.
    virtual void pump() = 0;
    // Keeps the splash up for at least `min_ms` milliseconds.
    virtual void spin(int min_ms) = 0;
    // Removes the splash; later calls do nothing.
    virtual void close() = 0;
};

}  // namespace varnel
