// Screenshot driver (not a test): loads a language build by path, builds the main window on a
// root widget, optionally picks a traffic source, and saves the window as a PNG image.
//   window_shot LIBRARY OUTPUT.png [SOURCE_INDEX] [SCROLL_NOTCHES]

#include <dlfcn.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "window/analyzer_entry.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LIBRARY OUTPUT.png [SOURCE_INDEX]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    void* build = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!build) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto factory = reinterpret_cast<KivoAnalyzerFactory>(dlsym(build, kAnalyzerFactorySymbol));
    if (!factory) return 1;

    auto* root = new QWidget;
    factory(root, nullptr, nullptr, nullptr);
    if (argc > 3) {
        const auto combos = root->findChildren<QComboBox*>(QStringLiteral("cb"));
        QComboBox* source = combos.value(2);
        const int index = std::atoi(argv[3]);
        source->setCurrentIndex(index);
        emit source->activated(index);
    }
    QTimer::singleShot(400, &app, [&] {
        root->grab().save(QString::fromLocal8Bit(argv[2]));
        app.quit();
    });
    const int rc = app.exec();
    delete root;
    return rc;
}
