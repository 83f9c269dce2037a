#pragma once

// The texts of one evaluation: warnings, verdict, factors, recommendations and the risk
// breakdown, chosen from the evaluation's figures in the language of the texts.

#include <string>
#include <string_view>
#include <vector>

#include "engine/records.h"
#include "engine/risk.h"
#include "texts/engine_texts.h"

namespace engine {

// What the message rules look at.
struct MessageInputs {
    std::string_view source;
    std::string_view vertical;
    std::string_view restriction;
    std::string_view mod_cat;
    double roi;
    double payback_days;
    double conv_pct;  // the input's percentages, not the rates
    double approve;
    int risk_score;
    RiskParts risk;
};

struct Verdict {
    std::string_view text;
    std::string_view colour;
    std::string_view icon;
};

std::vector<std::string> warnings_for(const MessageInputs& in, const EngineTexts& texts);
Verdict verdict_for(const MessageInputs& in, const EngineTexts& texts);
std::vector<std::string> factors_for(const MessageInputs& in, const EngineTexts& texts);
std::vector<std::string> recommendations_for(const MessageInputs& in, const EngineTexts& texts);
std::vector<BreakdownEntry> breakdown_for(const MessageInputs& in, const EngineTexts& texts);

}  // namespace engine
