#pragma once

// The engine's texts for one language: table keys, payment-model texts, warning, verdict,
// factor and recommendation texts, risk breakdown labels and moderation words. Table keys are
// display texts and lookup keys at once, so each language carries its own. Every field has to
// be given (designated initialisers, -Werror=missing-field-initializers): a missing
// translation does not compile.

#include <string_view>

// Text on both sides of one inserted value: before, value, after.
struct TextAround {
    std::string_view before;
    std::string_view after;
};

// Text around a source name and a vertical name inserted in this order.
struct TextAroundSourceVertical {
    std::string_view before_source;
    std::string_view before_vertical;
    std::string_view after_vertical;
};

// Keys of the vertical table, one per row, in table order.
struct VerticalKeys {
    std::string_view ecommerce;
    std::string_view education;
    std::string_view games_mobile;
    std::string_view automotive;
    std::string_view tourism;
    std::string_view beauty;
    std::string_view dating_mainstream;
    std::string_view health_supplements;
    std::string_view weight_loss;
    std::string_view finance_loans;
    std::string_view finance_invest;
    std::string_view insurance;
    std::string_view nutra_pharma;
    std::string_view bookmakers;
    std::string_view crypto;
    std::string_view gambling;
    std::string_view adult_mainstream;
    std::string_view adult_hardcore;
    std::string_view dating_adult;
    std::string_view grey_goods;
    std::string_view weight_loss_aggressive;
};

// Keys of the traffic-source table, one per row, in table order.
struct SourceKeys {
    std::string_view facebook_ads;
    std::string_view google_ads;
    std::string_view tiktok_ads;
    std::string_view vk_ads;
    std::string_view mytarget;
    std::string_view yandex_direct;
    std::string_view telegram_ads;
    std::string_view telegram_posts;
    std::string_view tizers;
    std::string_view push_propeller;
    std::string_view push_richads;
    std::string_view native_mgid;
    std::string_view native_taboola;
    std::string_view popunder;
    std::string_view seo_content;
    std::string_view email;
    std::string_view inapp_unity;
    std::string_view inapp_ironsource;
    std::string_view twitter_x;
    std::string_view bing_ads;
    std::string_view pinterest_ads;
    std::string_view snapchat_ads;
    std::string_view adult_trafficjunky;
    std::string_view adult_exoclick;
    std::string_view arbitrage_bought;
};

// The four payment models in the order the form offers them. Only the first two are
// compared; every other text takes the per-conversion cost.
struct PaymentModelTexts {
    std::string_view per_click;
    std::string_view per_impressions;
    std::string_view per_lead;
    std::string_view per_action;
};

struct WarningTexts {
    TextAroundSourceVertical banned;  // first line, names source and vertical
    std::string_view banned_second;
    TextAroundSourceVertical restricted;  // first line, names source and vertical
    std::string_view restricted_second;
    TextAround black_vertical;  // around the vertical name
    TextAround grey_vertical;   // around the vertical name
};

// Verdict texts, in the order they are tried.
struct VerdictTexts {
    std::string_view banned;
    std::string_view excellent;
    std::string_view high_roi_risky;
    std::string_view good;
    std::string_view good_high_risk;
    std::string_view caution;
    std::string_view weak;
    std::string_view loss;
};

struct FactorTexts {
    // Profitability, one of five.
    std::string_view roi_very_high;
    std::string_view roi_high;
    std::string_view roi_medium;
    std::string_view roi_low;
    std::string_view roi_loss;
    // Risk level, around the score; one of four.
    TextAround risk_low;
    TextAround risk_moderate;
    TextAround risk_high;
    TextAround risk_critical;
    TextAround high_risk_vertical;  // around the vertical's base risk
    TextAround fast_payback;        // around the payback in whole days
    TextAround low_quality_source;  // around the source's risk
};

struct RecommendationTexts {
    std::string_view banned_first;
    std::string_view banned_second;
    std::string_view restricted_first;
    std::string_view restricted_second;
    std::string_view scale_up;
    std::string_view test_budget;
    std::string_view improve_landing;
    std::string_view review_payout;
    std::string_view low_conversion;
    std::string_view low_approval;
};

// Labels of the risk breakdown (the window colours rows by them) and the word in brackets of
// its moderation entry, per restriction status.
struct BreakdownTexts {
    std::string_view vertical;
    std::string_view source;
    std::string_view moderation;
    std::string_view financial;
    std::string_view word_banned;
    std::string_view word_restricted;
    std::string_view word_ok;
};

struct EngineTexts {
    VerticalKeys verticals;
    SourceKeys sources;
    PaymentModelTexts models;
    WarningTexts warnings;
    VerdictTexts verdicts;
    FactorTexts factors;
    RecommendationTexts recommendations;
    BreakdownTexts breakdown;
};

extern const EngineTexts ru_engine_texts, en_engine_texts;
