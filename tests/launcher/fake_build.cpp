// A stand-in language build for the launcher's tests: exports the window factory and builds a
// tiny window that shows which build made it, a form field, and two language buttons that call
// the launcher's switch the way the real language labels do.
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include "window/analyzer_entry.h"

#ifndef FAKE_BUILD_LANG
#error "FAKE_BUILD_LANG names the build's default language"
#endif

extern "C" __attribute__((visibility("default"))) void kivo_analyzer_create(
    QWidget* root, SwitchLanguageFunc switch_lang, void* context, const char* current_lang) {
    root->setWindowTitle(QStringLiteral("Qor Lumet"));
    root->setProperty("fake_build", QStringLiteral(FAKE_BUILD_LANG));
    root->setProperty("fake_current_lang",
                      QString::fromUtf8(current_lang != nullptr ? current_lang : FAKE_BUILD_LANG));
    root->setProperty("fake_loop_level", QThread::currentThread()->loopLevel());

    auto* layout = new QVBoxLayout(root);
    auto* field = new QLineEdit(QStringLiteral("1000"));
    field->setObjectName(QStringLiteral("field"));
    layout->addWidget(field);
    for (const char* lang : {"ru", "en"}) {
        auto* button = new QPushButton(QString::fromLatin1(lang));
        button->setObjectName(QStringLiteral("lang_") + QString::fromLatin1(lang));
        QObject::connect(button, &QPushButton::clicked, root, [=] {
            if (switch_lang != nullptr) switch_lang(context, lang);
            // The handler goes on after the switch request: its window must still be alive.
            root->setProperty("handler_finished", true);
        });
        layout->addWidget(button);
    }
    root->show();
}
