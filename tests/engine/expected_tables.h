/*
 * Three tables of expected rows: verticals with their base risk and category, sources with their
 * multiplier and risk, and restrictions that tie a source to the verticals it bans or restricts.
 * Restrictions name both other tables only by 1-based position, so reordering, inserting or
 * deleting a row in either vector silently changes which pairs every restriction entry means.
 */
#pragma once

// The reference tables as published for the product, typed in independently of the engine's
// own rows, so that a slip in either shows up.

#include <string_view>
#include <vector>

// In the rows shown, base_vert_risk runs from 2 to 9 and mod_cat is "white", "grey" or "black".
// For example, row 16 (Гемблинг / Gambling) has risk 9 and category "black".
struct ExpectedVertical {
    std::string_view ru;
    std::string_view en;
    int base_vert_risk;
    std::string_view mod_cat;
};

// In the rows shown, src_mult runs from 0.65 (PopUnder/ClickUnder) to 1.25 (SEO/Контент) and
// src_risk from 1 to 6.
struct ExpectedSource {
    std::string_view ru;
    std::string_view en;
    double src_mult;
    int src_risk;
};

// Each source row from 1 to 25 appears exactly once, though not in source order. Either list may
// be empty: source rows 14, 15 and 25 have neither. For example, entry {1, ...} bans vertical row
// 16 (Gambling) for source row 1 (Facebook Ads).
struct ExpectedRestriction {
    int source_row;               // 1-based row of the source table
    std::vector<int> banned;      // 1-based rows of the vertical table, in list order
    std::vector<int> restricted;  // likewise
};

// Rows as published for the product, in table order: Russian key, English key, numbers.
inline const std::vector<ExpectedVertical> kExpectedVerticals = {
    {"E-commerce", "E-commerce", 2, "white"},
    {"Образование", "Education", 2, "white"},
    {"Игры (мобильные)", "Games (mobile)", 3, "white"},
    {"Авто", "Automotive", 3, "white"},
    {"Туризм", "Tourism", 3, "white"},
    {"Красота", "Beauty", 3, "white"},
    {"Дейтинг (мейнстрим)", "Dating (mainstream)", 4, "grey"},
    {"Здоровье/БАД", "Health/Supplements", 5, "grey"},
    {"Похудение", "Weight Loss", 5, "grey"},
    {"Финансы (МФО/займы)", "Finance (MFI/loans)", 7, "grey"},
    {"Финансы (инвест)", "Finance (invest)", 7, "grey"},
    {"Страхование", "Insurance", 5, "grey"},
    {"Нутра (фарма)", "Nutra (pharma)", 6, "grey"},
    {"Букмекеры", "Bookmakers", 7, "grey"},
    {"Крипто", "Crypto", 9, "grey"},
    {"Гемблинг", "Gambling", 9, "black"},
    {"Адалт (мейнстрим)", "Adult (mainstream)", 7, "black"},
    {"Адалт (хардкор)", "Adult (hardcore)", 9, "black"},
    {"Дейтинг (адалт)", "Dating (adult)", 7, "black"},
    {"Серые товары", "Grey goods", 8, "black"},
    {"Похудение (агресс.)", "Weight Loss (aggres.)", 8, "black"},
};
// The positions here are the source_row numbers used by kExpectedRestrictions. For example, row 23
// is Adult (TrafficJunky), whose entry bans vertical rows 1 to 3 (E-commerce, Education, Games).
inline const std::vector<ExpectedSource> kExpectedSources = {
    {"Facebook Ads", "Facebook Ads", 1.15, 1},
    {"Google Ads", "Google Ads", 1.2, 1},
    {"TikTok Ads", "TikTok Ads", 1.05, 2},
    {"ВКонтакте (VK Ads)", "VKontakte (VK Ads)", 1.0, 2},
    {"MyTarget", "MyTarget", 0.95, 2},
    {"Яндекс.Директ", "Yandex.Direct", 1.1, 1},
    {"Telegram Ads", "Telegram Ads", 1.05, 2},
    {"Telegram (посевы)", "Telegram (posts)", 0.95, 3},
    {"Тизеры (Kadam/Марка)", "Tizers (Kadam/Marka)", 0.8, 4},
    {"Push (PropellerAds)", "Push (PropellerAds)", 0.78, 4},
    {"Push (RichAds)", "Push (RichAds)", 0.8, 4},
    {"Нативная (MGID)", "Native (MGID)", 1.0, 2},
    {"Нативная (Taboola)", "Native (Taboola)", 1.02, 2},
    {"PopUnder/ClickUnder", "PopUnder/ClickUnder", 0.65, 5},
    {"SEO/Контент", "SEO/Content", 1.25, 1},
    {"Email-рассылки", "Email newsletters", 0.9, 3},
    {"In-app (Unity Ads)", "In-app (Unity Ads)", 0.9, 3},
    {"In-app (IronSource)", "In-app (IronSource)", 0.92, 3},
    {"Twitter/X Ads", "Twitter/X Ads", 0.95, 3},
    {"Bing Ads", "Bing Ads", 1.05, 2},
    {"Pinterest Ads", "Pinterest Ads", 0.9, 2},
    {"Snapchat Ads", "Snapchat Ads", 0.88, 3},
    {"Adult (TrafficJunky)", "Adult (TrafficJunky)", 0.75, 5},
    {"Adult (ExoClick)", "Adult (ExoClick)", 0.72, 5},
    {"Arbitrage (покупной)", "Arbitrage (bought)", 0.7, 6},
};
// Restriction rows in their own order: source row, banned and restricted vertical rows (1-based).
inline const std::vector<ExpectedRestriction> kExpectedRestrictions = {
    {1, {16, 17, 18, 19, 20, 15, 21}, {14, 10, 11, 13, 7}},
    {2, {16, 17, 18, 19, 20}, {15, 11, 14, 13, 21}},
    {3, {16, 17, 18, 19, 20, 15, 11, 14}, {13, 9, 7}},
    {4, {18, 20}, {16, 17, 19, 15, 14}},
    {5, {18, 20}, {16, 17, 19, 15}},
    {6, {18, 20}, {16, 15, 11, 13}},
    {7, {16, 17, 18, 19, 20}, {15, 11, 14}},
    {8, {18}, {}},
    {9, {18}, {17, 19}},
    {10, {}, {18}},
    {11, {}, {18}},
    {23, {1, 2, 3}, {}},
    {24, {1, 2}, {}},
    {15, {}, {}},
    {16, {18}, {}},
    {12, {18, 17}, {16, 15}},
    {13, {18, 17}, {16, 15}},
    {14, {}, {}},
    {17, {17, 18, 16}, {14}},
    {18, {17, 18}, {16}},
    {19, {18}, {16, 17, 15}},
    {20, {16, 17, 18}, {15, 11}},
    {21, {16, 17, 18, 14, 15}, {7}},
    {22, {16, 17, 18}, {19, 15}},
    {25, {}, {}},
};
