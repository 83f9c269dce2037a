/*
 * Builds and animates the splash window without an event loop. The constructor lays out the window
 * and draws it at once. After that, pump and spin call frame, which turns the arc, processes
 * events and sleeps. close deletes the window and nulls root, and frame treats a null root as the
 * end, so later calls do nothing.
 */
#include "installer/ui/splash_screen.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>
#include <chrono>
#include <string>
#include <thread>

#include "installer/sysops/config.h"
#include "installer/sysops/gui/sysops_gui.h"
#include "installer/ui/screen_geometry.h"

namespace varnel {
namespace {

constexpr auto kBackground = "#15233b";
constexpr auto kFrameSleep = std::chrono::milliseconds(20);

QLabel* make_label(const QString& text, const QFont& font, const char* colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(colour, kBackground));
    return label;
}

QFont segoe(int points, bool bold = false) {
    QFont font(QStringLiteral("Segoe UI"), points);
    font.setBold(bold);
    return font;
}

}  // namespace

SplashScreen::SplashScreen() {
    root = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
    // A close request from the window system therefore does not free the window, and root stays
    // valid until close() deletes it.
    root->setAttribute(Qt::WA_DeleteOnClose, false);
    // For the 360x200 window on a 1920x1080 screen the origin is (780, 440).
    const QPoint origin = centred_origin(screen_size(), kSize);
    root->setFixedSize(kSize);
    root->move(origin);
    root->setAutoFillBackground(true);
    QPalette pal = root->palette();
    pal.setColor(QPalette::Window, QColor(kBackground));
    root->setPalette(pal);
    // Keeping the splash above other windows is a wish; a window system may ignore it.
    root->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    _apply_icon(root);

    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(22);
    layout->addWidget(make_label(QString::fromUtf8(APP_NAME.data(), APP_NAME.size()),
                                 segoe(14, true), "white", root),
                      0, Qt::AlignHCenter);
    layout->addSpacing(4 + 6);
    canvas = new ArcCanvas(
        {QRectF(5, 5, 34, 34), QColor("#3a557a"), QColor("#64b5f6"), QColor(kBackground)}, 44,
        root);
    layout->addWidget(canvas, 0, Qt::AlignHCenter);
    layout->addSpacing(6 + 2);
    layout->addWidget(make_label(QStringLiteral("Preparing installer, please wait..."), segoe(9),
                                 "#9fb8d9", root),
                      0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addStretch(1);

    _angle = 0;
    root->show();
    root->raise();
    // No event loop runs yet: lay out and draw now.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    spin(250);
}

SplashScreen::~SplashScreen() { close(); }

void SplashScreen::_tick() {
    // C++ % keeps a negative sign, so 360 is added: from 0 the angle becomes -18 % 360 + 360 =
    // 342.
    _angle = ((_angle - kStep) % 360 + 360) % 360;
    if (canvas) canvas->set_start_angle(_angle);
}

bool SplashScreen::frame() {
    // Once close() has run, root is null, so pump and spin stop at their next frame.
    if (!root) return false;
    _tick();
    QApplication::processEvents();
    std::this_thread::sleep_for(kFrameSleep);
    return true;
}

void SplashScreen::pump() {
    try {
        // Four frames of at least 20 ms each: about 80 ms of animation.
        for (int i = 0; i < 4; ++i) {
            if (!frame()) return;
        }
    } catch (...) {
        // The splash is decoration: a failed frame just ends the animation.
    }
}

void SplashScreen::spin(int min_ms) {
    try {
        // With min_ms zero or negative the deadline has already passed, so no frame is drawn.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(min_ms);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!frame()) return;
        }
    } catch (...) {
    }
}

void SplashScreen::close() {
    if (!root) return;
    QWidget* window = root;
    // root and canvas are cleared before deletion, so a frame or close reached during the event
    // processing below sees the splash as gone; canvas is a child of the window and dies with it.
    root = nullptr;
    canvas = nullptr;
    window->hide();
    delete window;
    // Lets the hide and deletion take effect now, as no event loop would.
    QApplication::processEvents();
}

}  // namespace varnel
