// The baselines for the launcher's start-up figures, shown as soon as the event loop runs, at
// the main window's size: a bare Qt window, and (built with WITH_TEXT) a QMainWindow with one
// QLabel. The second pays for the font system's first use, as any window with text does, and
// is what the analyzer's start-up is held against.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
#ifdef WITH_TEXT
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Qor Lumet — 631.8%")));
#else
    QWidget window;
#endif
    window.setWindowTitle(QStringLiteral("Bare Window"));
    window.resize(1160, 760);
    window.show();
    return QApplication::exec();
}
