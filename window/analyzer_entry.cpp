// The one exported symbol of a language build: builds the main window on the launcher's root.

#include "window/analyzer_entry.h"

#include <QString>
#include <optional>
#include <type_traits>

#include "window/kivo_analyzer.h"
#include "window/language.h"

extern "C" __attribute__((visibility("default"))) void kivo_analyzer_create(
    QWidget* root, SwitchLanguageFunc switch_lang, void* context, const char* current_lang) {
    KivoAnalyzer::SwitchLang callback;
    if (switch_lang) {
        callback = [switch_lang, context](const QString& lang) {
            switch_lang(context, lang.toUtf8().constData());
        };
    }
    std::optional<QString> lang;
    if (current_lang) lang = QString::fromUtf8(current_lang);
    // Owned by `root`: a child object, destroyed with it.
    new KivoAnalyzer(root, text_set(), std::move(callback), std::move(lang));
}

static_assert(std::is_same_v<decltype(&kivo_analyzer_create), KivoAnalyzerFactory>);
