/*
 * Drives a private X server and the X command-line tools for tests that run the real program.
 * start_private_display starts Xvfb, reads the display number it prints and sets DISPLAY in this
 * process, so every helper started later through run or screenshot reaches that server;
 * stop_private_display ends it. The Xvfb process held at module level is the only shared state.
 * Window lookups return X window ids as text, which geometry, click, point_at and screenshot take
 * back, and the pixel counters compare the screenshots.
 */
#include "x_display.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QtGlobal>
#include <cstdlib>
#include <memory>

namespace xtest {

namespace {
// Holds the Xvfb process from start_private_display until stop_private_display resets it.
std::unique_ptr<QProcess> xvfb;
}

bool start_private_display() {
    xvfb = std::make_unique<QProcess>();
    // Xvfb picks a free display itself and writes its number to -displayfd (our stdout).
    xvfb->start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1600x1000x24",
                                         "-nolisten", "tcp", "-noreset"});
    if (!xvfb->waitForStarted(5000)) return false;
    QByteArray number;
    QElapsedTimer timer;
    timer.start();
    // The number may arrive in several chunks, so reading goes on until a whole line has come or
    // 10 s have passed; each wait lasts at most 200 ms so the timeout is checked often.
    while (!number.contains('\n') && timer.elapsed() < 10000) {
        xvfb->waitForReadyRead(200);
        number += xvfb->readAllStandardOutput();
    }
    if (!number.contains('\n')) return false;
    // Output "99\n" gives DISPLAY=":99"; child processes started afterwards inherit it.
    qputenv("DISPLAY", ":" + number.trimmed());
    return true;
}

void stop_private_display() {
    // Does nothing when no server was started or it was already stopped.
    if (!xvfb) return;
    xvfb->terminate();
    // Xvfb gets 3 s to end on terminate before it is killed.
    if (!xvfb->waitForFinished(3000)) xvfb->kill();
    xvfb.reset();
}

Output run(const QString& program, const QStringList& arguments, int timeout_ms) {
    QProcess process;
    // Window titles are UTF-8 ("О программе"): the X tools must match and print them as such,
    // whatever locale the test run was started with.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Output output;
    // On timeout the child is killed and reaped, and the returned Output keeps exit_code -1 and
    // empty text, the same exit code as a crash.
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished();
        return output;
    }
    // A crash reports -1 instead of an exit code that would mean nothing.
    output.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    output.out = QString::fromUtf8(process.readAllStandardOutput());
    return output;
}

QStringList visible_windows(const QString& name_regex) {
    const Output found =
        run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", name_regex});
    // xdotool prints one id per line; dropping empty parts removes the final newline, so no match
    // gives an empty list.
    return found.out.split('\n', Qt::SkipEmptyParts);
}

bool wait_until(const std::function<bool()>& condition, int timeout_ms) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // Checked only after a failed poll, so the condition is always tried at least once, even
        // with a timeout of 0.
        if (timer.elapsed() > timeout_ms) return false;
        QThread::msleep(20);
    }
    return true;
}

QString wait_for_window(const QString& name_regex, int timeout_ms) {
    QString window;
    wait_until(
        [&] {
            const QStringList found = visible_windows(name_regex);
            // No match and several matches both count as not found yet, so an empty text comes
            // back if exactly one never showed up before the timeout.
            if (found.size() != 1) return false;
            window = found.first();
            return true;
        },
        timeout_ms);
    return window;
}

QRect geometry(const QString& window) {
    const QStringList lines = run(QStringLiteral("xwininfo"), {"-id", window}).out.split('\n');
    // Takes the first xwininfo line that starts with the key and parses what follows its first
    // colon, so "  Width: 640" gives 640; a missing key gives -1.
    auto value = [&](const char* key) {
        for (const QString& line : lines) {
            if (line.trimmed().startsWith(QLatin1String(key))) {
                return line.section(':', 1).trimmed().toInt();
            }
        }
        return -1;
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                 value("Height"));
}

void click(const QString& window, int x, int y) {
    run(QStringLiteral("xdotool"),
        {"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "1"});
}

void point_at(const QString& window, int x, int y) {
    run(QStringLiteral("xdotool"),
        {"mousemove", "--window", window, QString::number(x), QString::number(y)});
}

void type_text(const QString& text) {
    run(QStringLiteral("xdotool"), {"type", "--delay", "20", text});
}

void press_key(const QString& key) { run(QStringLiteral("xdotool"), {"key", key}); }

QImage screenshot(const QString& window) {
    QProcess import;
    import.start(QStringLiteral("/usr/bin/import"),
                 {"-window", window.isEmpty() ? QStringLiteral("root") : window, "png:-"});
    // A timeout gives an empty image.
    if (!import.waitForFinished(10000)) return {};
    // RGB32 gives both pixel counters the same format to compare.
    return QImage::fromData(import.readAllStandardOutput(), "PNG")
        .convertToFormat(QImage::Format_RGB32);
}

void keep_screenshot(const QImage& image, const QString& name) {
    const QString folder = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
    // Without the variable nothing is written, so screenshots are kept only when asked for.
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

int count_colour(const QImage& image, const QRect& area, QRgb colour, int tolerance) {
    int count = 0;
    // Clipping to the image keeps the loops inside it; an area that misses the image counts 0.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Each channel is compared on its own and alpha is ignored: with tolerance 24 and
            // colour (200,0,0), a pixel (220,10,5) counts, but (230,0,0) does not.
            if (std::abs(qRed(pixel) - qRed(colour)) <= tolerance &&
                std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
                std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}

int count_differences(const QImage& a, const QImage& b, const QRect& area) {
    int count = 0;
    // Only the part of the area that lies in both images is compared; pixels outside either one
    // are not counted.
    const QRect inside = area.intersected(a.rect()).intersected(b.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // The whole QRgb value is compared, alpha included.
            count += a.pixel(x, y) != b.pixel(x, y);
        }
    }
    return count;
}

}  // namespace xtest
