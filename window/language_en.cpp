#include "texts/text_set.h"
#include "window/language.h"

// The English build (lindrel).
const TextSet& text_set() { return en_text_set(); }
