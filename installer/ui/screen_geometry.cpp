/*
 * Gives the primary screen's size, 0x0 without one, for centring windows.
 */
#include "installer/ui/screen_geometry.h"

#include <QGuiApplication>
#include <QScreen>

namespace varnel {

QSize screen_size() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(0, 0);
}

}  // namespace varnel
