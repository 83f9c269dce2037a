#pragma once

// Plain X11 means for driving the real analyzer program in tests: a private Xvfb server,
// window lookup by name (xdotool), geometry (xwininfo), pointer clicks and key presses
// (xdotool) and screenshots (ImageMagick's import).

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

namespace xtest {

// Starts a private Xvfb (1600x1000, 24 bits) on a free display and points DISPLAY at it.
// Returns false when no server could be started.
bool start_private_display();
void stop_private_display();

struct Output {
    int exit_code = -1;
    QString out;
};
Output run(const QString& program, const QStringList& arguments, int timeout_ms = 20000);

// Visible windows whose name matches `name_regex`, as X window ids.
QStringList visible_windows(const QString& name_regex);

// Polls `condition` every 20 ms until it holds or `timeout_ms` has passed.
bool wait_until(const std::function<bool()>& condition, int timeout_ms = 20000);

// The one visible window matching `name_regex` (waiting for it), or an empty text.
QString wait_for_window(const QString& name_regex, int timeout_ms = 20000);

// The window's position on screen and inner size.
QRect geometry(const QString& window);

// Pointer click at (x, y) inside `window`.
void click(const QString& window, int x, int y);
// Moves the pointer to (x, y) inside `window` without clicking.
void point_at(const QString& window, int x, int y);
// Types `text` into whatever has the keyboard focus.
void type_text(const QString& text);
// Presses one key (xdotool key name) on whatever has the keyboard focus.
void press_key(const QString& key);

// A screenshot of the whole screen, or of one window.
QImage screenshot(const QString& window = QString());
// Saves `image` as NAME.png into the folder named by QOR_SCREENSHOT_DIR, if that is set.
void keep_screenshot(const QImage& image, const QString& name);

// Pixels of `image` within `area` whose colour lies within `tolerance` of `colour` per channel.
int count_colour(const QImage& image, const QRect& area, QRgb colour, int tolerance = 24);
// Pixels that differ between the same area of two images.
int count_differences(const QImage& a, const QImage& b, const QRect& area);

}  // namespace xtest
