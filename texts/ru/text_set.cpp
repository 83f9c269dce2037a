#include "texts/text_set.h"

// Each part's texts are defined in their own source beside this one.
extern const EngineTexts ru_engine_texts;
extern const WindowTexts ru_window_texts;
extern const AboutTexts ru_about_texts;

const TextSet& ru_text_set() {
    static const TextSet set{"ru", ru_engine_texts, ru_window_texts, ru_about_texts};
    return set;
}
