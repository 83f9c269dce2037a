#pragma once

// The one symbol a language build (analyzer, lindrel) exports. The launcher loads a build by
// file path, resolves kAnalyzerFactorySymbol and calls it to build the main window.

class QWidget;

extern "C" {

// The launcher's language switch: called with "ru" or "en" from a language label's click.
typedef void (*SwitchLanguageFunc)(void* context, const char* new_lang);

// Builds the main window into `root` and shows it; everything it creates is owned by `root`
// and destroyed with it. `switch_lang` may be null (the labels then do nothing); a null
// `current_lang` takes the build's default ("ru" in analyzer, "en" in lindrel).
typedef void (*KivoAnalyzerFactory)(QWidget* root, SwitchLanguageFunc switch_lang, void* context,
                                    const char* current_lang);
}

inline constexpr const char* kAnalyzerFactorySymbol = "kivo_analyzer_create";
