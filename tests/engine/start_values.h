// The analyzer form's start values: what the window evaluates first, with the first entry of
// each drop-down list. Tests change single fields of it to reach the case they look at.
#pragma once

#include <string>
#include <utility>

#include "engine/records.h"

namespace engine_test {

inline engine::OfferParams start_values(std::string model = "CPC - За клики",
                                        std::string vertical = "E-commerce",
                                        std::string source = "Facebook Ads") {
    return engine::OfferParams{.model = std::move(model),
                               .cpc = 5.0,
                               .conv_pct = 5.0,
                               .approve = 50.0,
                               .payout = 1400.0,
                               .daily_clicks = 700,
                               .extra_costs = 10.0,
                               .vertical = std::move(vertical),
                               .source = std::move(source)};
}

// The offer `p` on another vertical and source.
inline engine::OfferParams with(engine::OfferParams p, std::string vertical, std::string source) {
    p.vertical = std::move(vertical);
    p.source = std::move(source);
    return p;
}

}  // namespace engine_test
