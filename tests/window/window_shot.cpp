// Screenshot driver (not a test): loads a language build by path, builds the main window on a
// root widget, optionally picks a traffic source, and saves the window as a PNG image.
//   window_shot LIBRARY OUTPUT.png [SOURCE_INDEX [tip|list|VERTICAL_INDEX:PAYOUT [bottom]]]
// "tip" opens the first hint tip, "list" opens the vertical list and focuses the source list;
// the whole screen is saved then, so that the tip and the list's pop-up are on it. The third
// form picks a vertical and types a payout; "bottom" then scrolls both panels to their ends.

#include <dlfcn.h>

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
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
    const QString extra = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    QTimer::singleShot(300, &app, [&] {
        if (extra == "tip") {
            auto* marker = root->findChild<QLabel*>(QStringLiteral("tip_lbl"));
            const QPoint at = marker->mapToGlobal(QPoint(4, 4));
            QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(at));
            QApplication::sendEvent(marker, &enter);
        } else if (extra.contains(':')) {
            const auto combos = root->findChildren<QComboBox*>(QStringLiteral("cb"));
            const int vertical = extra.section(':', 0, 0).toInt();
            combos.value(1)->setCurrentIndex(vertical);
            emit combos.value(1)->activated(vertical);
            root->findChildren<QLineEdit*>(QStringLiteral("entry"))
                .value(3)
                ->setText(extra.section(':', 1));
        } else if (extra == "list") {
            const auto combos = root->findChildren<QComboBox*>(QStringLiteral("cb"));
            combos.value(2)->setFocus();
            combos.value(1)->showPopup();
        }
    });
    const bool bottom = argc > 5 && QByteArray(argv[5]) == "bottom";
    QTimer::singleShot(500, &app, [&] {
        if (!bottom) return;
        for (QScrollArea* area : root->findChildren<QScrollArea*>()) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        }
    });
    QTimer::singleShot(600, &app, [&] {
        const QString out = QString::fromLocal8Bit(argv[2]);
        if (extra.isEmpty() || extra.contains(':')) {
            root->grab().save(out);
        } else {
            root->screen()->grabWindow(0).save(out);
        }
        app.quit();
    });
    const int rc = app.exec();
    delete root;
    return rc;
}
