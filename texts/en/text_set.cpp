#include "texts/text_set.h"

// Each part's texts are defined in their own source beside this one.
extern const EngineTexts en_engine_texts;
extern const WindowTexts en_window_texts;
extern const AboutTexts en_about_texts;

const TextSet& en_text_set() {
    static const TextSet set{"en", en_engine_texts, en_window_texts, en_about_texts};
    return set;
}
