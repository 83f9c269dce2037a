/*
 * Looks up the source's restriction row and checks its banned list before its restricted list, so
 * a vertical found in both counts as banned.
 */
#include "engine/engine.h"

namespace engine {

std::string_view get_restriction_status(std::string_view source, std::string_view vertical,
                                        const EngineTexts& texts) {
    const SourceRestrictions row = RESTRICTIONS(texts).lookup(source);
    if (row.banned.contains(vertical)) return kBanned;
    if (row.restricted.contains(vertical)) return kRestricted;
    return kOk;
}

}  // namespace engine
