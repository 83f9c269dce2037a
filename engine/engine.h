#pragma once

// The offer evaluation engine: reference tables, palette and the evaluation of one offer.
// Pure computation: no state between calls, safe on any thread. Texts and table keys come
// from the EngineTexts of a language (text_set().engine in a language build).

#include <string_view>

#include "engine/palette.h"
#include "engine/records.h"
#include "engine/tables.h"
#include "texts/engine_texts.h"

namespace engine {

// Moderation status of `vertical` on `source`: kBanned, kRestricted or kOk. A source the
// table lacks bans and restricts nothing.
std::string_view get_restriction_status(std::string_view source, std::string_view vertical,
                                        const EngineTexts& texts);

// Evaluates one offer: money figures, ROI, payback, restriction status, risk score with its
// breakdown, warnings, verdict, factors and recommendations, all texts in the language of
// `texts`. Accepts any numbers (zero, negative, infinite, NaN) and any key texts.
OfferResult calculate(const OfferParams& params, const EngineTexts& texts);

}  // namespace engine
