#pragma once

// Every text a user sees, per language. A language build links exactly one set; tests link
// both. Each part of the program keeps its texts in its own struct (one field per text), and
// each language defines every field: the project builds with -Werror=missing-field-initializers,
// so a missing translation does not compile.

struct EngineTexts;  // texts/engine_texts.h: table keys, payment models, evaluation messages
struct WindowTexts;  // texts/window_texts.h: the main window
struct AboutTexts;   // texts/about_texts.h: the About window

struct TextSet {
    const char* lang;  // "ru" or "en": the build's default language code
    const EngineTexts& engine;
    const WindowTexts& window;
    const AboutTexts& about;
};

// Each struct's header also declares its two definitions, e.g.
//   extern const EngineTexts ru_engine_texts, en_engine_texts;
// defined in texts/ru/engine.cpp and texts/en/engine.cpp.

const TextSet& ru_text_set();
const TextSet& en_text_set();
