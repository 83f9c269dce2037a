#include "engine/risk.h"

#include <algorithm>
#include <cmath>

#include "engine/records.h"

namespace engine {
namespace {

// The largest possible weighted sum: 9*0.35 + 6*0.2 + 4*0.25 + 4*0.1 + 2*0.1.
constexpr double kLargestRaw = 5.95;

}  // namespace

// Written out rather than left to std::nearbyint, whose result depends on the thread's
// rounding mode.
double round_half_even(double q) {
    const double down = std::floor(q);
    const double fraction = q - down;
    if (fraction > 0.5) return down + 1.0;
    if (fraction < 0.5) return down;
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

int moderation_risk_of(std::string_view restriction) {
    if (restriction == kBanned) return 4;
    if (restriction == kRestricted) return 2;
    return 0;
}

// Every comparison fails for a ROI that is not a number, which then counts as the worst.
int financial_risk_of(double roi) {
    if (roi >= 200) return 0;
    if (roi >= 100) return 1;
    if (roi >= 50) return 2;
    if (roi >= 0) return 3;
    return 4;
}

int category_risk_of(std::string_view mod_cat) {
    if (mod_cat == "black") return 2;
    if (mod_cat == "grey") return 1;
    return 0;
}

int risk_score_of(const RiskParts& p) {
    // Left to right, each product first, as the weights are defined.
    const double raw = p.base_vert_risk * 0.35 + p.base_src_risk * 0.2 + p.moderation_risk * 0.25 +
                       p.financial_risk * 0.1 + p.category_risk * 0.1;
    const double q = raw / kLargestRaw * 10;
    // The parts are small table values, so q is small and finite: the conversion is safe.
    return static_cast<int>(std::min(round_half_even(q), 10.0));
}

}  // namespace engine
