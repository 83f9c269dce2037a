#include "texts/text_set.h"
#include "window/language.h"

// The Russian build (analyzer).
const TextSet& text_set() { return ru_text_set(); }
