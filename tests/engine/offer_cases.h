// Offers whose figures are easy to follow, and the factor lines the Russian texts give for a
// risk score or a payback time.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/engine.h"

namespace engine_test {

inline const EngineTexts& ru = ru_engine_texts;

// An offer whose figures are easy to follow: every click converts and is approved, no
// surcharge, a source with multiplier 1.0. Cost is clicks * cpc, revenue clicks * payout.
inline engine::OfferParams plain(double cpc, double payout, std::int64_t clicks = 100) {
    return engine::OfferParams{.model = "CPC - За клики",
                               .cpc = cpc,
                               .conv_pct = 100.0,
                               .approve = 100.0,
                               .payout = payout,
                               .daily_clicks = clicks,
                               .extra_costs = 0.0,
                               .vertical = "E-commerce",
                               .source = "ВКонтакте (VK Ads)"};
}

inline engine::OfferParams with(engine::OfferParams p, std::string vertical, std::string source) {
    p.vertical = std::move(vertical);
    p.source = std::move(source);
    return p;
}

inline std::string risk_line(const TextAround& line, int score) {
    return std::string(line.before) + std::to_string(score) + std::string(line.after);
}
inline std::string payback_line(const char* days) {
    return std::string("Быстрая окупаемость (≤") + days + " дней)";
}

}  // namespace engine_test
