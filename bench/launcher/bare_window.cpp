// The baseline for the launcher's start-up figures: a bare Qt window of the main window's size,
// shown as soon as the event loop runs.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Window"));
    window.resize(1160, 760);
    window.show();
    return QApplication::exec();
}
