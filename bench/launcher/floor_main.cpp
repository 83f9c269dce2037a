// The floor window as a program of its own, for the start-up figures under X (run.sh):
//   launcher_floor_window TEXTS.json
// or, with no argument, the file named by QOR_FLOOR_TEXTS (launcher_startup_bench starts its
// programs without arguments). The file is written by launcher_offscreen_bench --write-texts.
#include <QApplication>
#include <QWidget>
#include <cstdio>

#include "bench/launcher/floor_window.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QString::fromLocal8Bit(qgetenv("QOR_FLOOR_TEXTS"));
    QString background;
    const QJsonArray texts = read_shown_texts(path, &background);
    if (texts.isEmpty()) {
        std::fprintf(stderr, "no texts in '%s'\n", qPrintable(path));
        return 1;
    }
    QWidget* window = make_floor_window(texts, background);
    window->show();
    const int code = QApplication::exec();
    delete window;
    return code;
}
