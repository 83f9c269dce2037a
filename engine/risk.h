#pragma once

// The risk figures of one evaluation, shared between the score and the message texts.

#include <string_view>

namespace engine {

struct RiskParts {
    int base_vert_risk;   // the vertical's base risk, 2 to 9 (5 for a vertical not in the table)
    int base_src_risk;    // the source's risk, 1 to 6 (3 for a source not in the table)
    int moderation_risk;  // 4 banned, 2 restricted, 0 ok
    int financial_risk;   // 0 (ROI >= 200) to 4 (negative ROI, or ROI not a number)
    int category_risk;    // 2 black, 1 grey, 0 white
};

int moderation_risk_of(std::string_view restriction);
int financial_risk_of(double roi);
int category_risk_of(std::string_view mod_cat);

// Nearest whole number, an exact half going to the even neighbour, independent of the
// floating-point rounding mode. For finite values.
double round_half_even(double q);

// The risk score 0 to 10: the weighted sum of the parts scaled to 10 points, rounded half to
// even, capped at 10.
int risk_score_of(const RiskParts& parts);

}  // namespace engine
