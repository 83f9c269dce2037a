#pragma once

// The input and output records of one offer evaluation.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// One affiliate offer as the form describes it. Every field is required: there are no
// defaults, so a record built with a field left out does not compile.
struct OfferParams {
    std::string model;          // payment-model text of the language
    double cpc;                 // roubles per click, per 1000 impressions or per conversion
    double conv_pct;            // conversion, percent of clicks
    double approve;             // approval, percent of leads
    double payout;              // roubles per approved lead
    std::int64_t daily_clicks;  // clicks (impressions for the per-impressions model) per day
    double extra_costs;         // surcharge on the traffic cost, percent
    std::string vertical;       // vertical key; any text is accepted
    std::string source;         // traffic-source key; any text is accepted
};

// One entry of the risk breakdown: a label of the language and its value text.
struct BreakdownEntry {
    std::string label;
    std::string value;
    friend bool operator==(const BreakdownEntry&, const BreakdownEntry&) = default;
};

// The status codes of get_restriction_status; the same in every language.
inline constexpr const char* kBanned = "banned";
inline constexpr const char* kRestricted = "restricted";
inline constexpr const char* kOk = "ok";

// A payback of this many days or more means the offer never pays back.
inline constexpr double kNoPayback = 999.0;

// The evaluation of one offer.
struct OfferResult {
    double roi;           // percent of the traffic cost; 0 when the cost is not positive
    double profit_day;    // revenue_day - cost_day
    double profit_month;  // profit_day * 30
    double cost_day;      // traffic cost per day, surcharge included
    double revenue_day;   // approved_day * payout
    double leads_day;
    double approved_day;
    double payback_days;  // cost_day / profit_day, or kNoPayback when there is no profit
    int risk_score;       // 0 to 10
    std::vector<BreakdownEntry> risk_breakdown;  // vertical, source, moderation, financial
    std::string restriction;                     // kBanned, kRestricted or kOk
    std::vector<std::string> warnings;           // 0 to 3 lines
    std::string rec_text;                        // verdict
    std::string rec_color;                       // colour text of a palette entry, "#rrggbb"
    std::string rec_icon;                        // one character (UTF-8)
    std::vector<std::string> factors;            // 2 to 5 lines
    std::vector<std::string> recommendations;    // 1 to 5 lines
    std::string model;                           // the input's model, unchanged
    std::string vertical;                        // the input's vertical, unchanged
    std::string source;                          // the input's source, unchanged
    std::string mod_category;                    // "white", "grey" or "black"
};

}  // namespace engine
