// Centring arithmetic shared by the splash and the installer window: both place a window of
// a fixed size in the middle of the screen, rounding down (towards minus infinity, so that
// a screen smaller than the window gives the negative offset the formula asks for).
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

namespace varnel {

constexpr int floor_half(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

constexpr QPoint centred_origin(QSize screen, QSize window) {
    return {floor_half(screen.width() - window.width()),
            floor_half(screen.height() - window.height())};
}

// The geometry text "WxH+X+Y" of a window of `size` at `origin`; a negative offset reads
// "+-5", as window systems take it.
inline QString geometry_text(QSize size, QPoint origin) {
    return QStringLiteral("%1x%2+%3+%4")
        .arg(size.width())
        .arg(size.height())
        .arg(origin.x())
        .arg(origin.y());
}

// The size of the primary screen, or 0x0 when there is none.
QSize screen_size();

}  // namespace varnel
