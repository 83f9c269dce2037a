// The baseline for the launcher's start-up figures: a bare Qt window of the main window's size,
// shown as soon as the event loop runs. Built a second time with one line of text
// (WITH_TEXT), which shows the share of the font system's first use.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Window"));
    window.resize(1160, 760);
#ifdef WITH_TEXT
    auto* label = new QLabel(QStringLiteral("Qor Lumet — 631.8%"), &window);
    label->move(20, 20);
#endif
    window.show();
    return QApplication::exec();
}
