/*
 * English engine texts: every EngineTexts field is filled with a string literal, so each view
 * points at static storage and stays valid for the whole program. Table keys act both as displayed
 * names and as lookup keys, so changing a key's text changes what it matches. Some source keys
 * read the same in both languages.
 */
#include "texts/engine_texts.h"

// English texts of the evaluation engine. Emoji with a variation selector are written as code
// points, so the selector is visible here. The moderation words are the status codes.
extern const EngineTexts en_engine_texts;
// The extern declaration just above gives this namespace-scope const object external linkage,
// which lets text_set.cpp refer to it. A TextAround is used as before + value + after: risk_high
// with 7 gives "Risk: high (7/10)". The banned and restricted lines are assembled in the order
// before_source, source, before_vertical, vertical, after_vertical. The second lines begin with
// three spaces, which indents them under the first line.
const EngineTexts en_engine_texts{
    .verticals =
        {
            .ecommerce = "E-commerce",
            .education = "Education",
            .games_mobile = "Games (mobile)",
            .automotive = "Automotive",
            .tourism = "Tourism",
            .beauty = "Beauty",
            .dating_mainstream = "Dating (mainstream)",
            .health_supplements = "Health/Supplements",
            .weight_loss = "Weight Loss",
            .finance_loans = "Finance (MFI/loans)",
            .finance_invest = "Finance (invest)",
            .insurance = "Insurance",
            .nutra_pharma = "Nutra (pharma)",
            .bookmakers = "Bookmakers",
            .crypto = "Crypto",
            .gambling = "Gambling",
            .adult_mainstream = "Adult (mainstream)",
            .adult_hardcore = "Adult (hardcore)",
            .dating_adult = "Dating (adult)",
            .grey_goods = "Grey goods",
            .weight_loss_aggressive = "Weight Loss (aggres.)",
        },
    .sources =
        {
            .facebook_ads = "Facebook Ads",
            .google_ads = "Google Ads",
            .tiktok_ads = "TikTok Ads",
            .vk_ads = "VKontakte (VK Ads)",
            .mytarget = "MyTarget",
            .yandex_direct = "Yandex.Direct",
            .telegram_ads = "Telegram Ads",
            .telegram_posts = "Telegram (posts)",
            .tizers = "Tizers (Kadam/Marka)",
            .push_propeller = "Push (PropellerAds)",
            .push_richads = "Push (RichAds)",
            .native_mgid = "Native (MGID)",
            .native_taboola = "Native (Taboola)",
            .popunder = "PopUnder/ClickUnder",
            .seo_content = "SEO/Content",
            .email = "Email newsletters",
            .inapp_unity = "In-app (Unity Ads)",
            .inapp_ironsource = "In-app (IronSource)",
            .twitter_x = "Twitter/X Ads",
            .bing_ads = "Bing Ads",
            .pinterest_ads = "Pinterest Ads",
            .snapchat_ads = "Snapchat Ads",
            .adult_trafficjunky = "Adult (TrafficJunky)",
            .adult_exoclick = "Adult (ExoClick)",
            .arbitrage_bought = "Arbitrage (bought)",
        },
    .models =
        {
            .per_click = "CPC - Per click",
            .per_impressions = "CPM - Per impressions",
            .per_lead = "CPL - Per lead",
            .per_action = "CPA - Per action",
        },
    .warnings =
        {
            .banned =
                {
                    .before_source = "\U0001F6AB BANNED: ",
                    .before_vertical = " does not allow the vertical «",
                    .after_vertical = "»",
                },
            .banned_second = "   Account will be blocked. Use a different source.",
            .restricted =
                {
                    .before_source = "\u26A0\uFE0F RESTRICTIONS: ",
                    .before_vertical = " requires special conditions for «",
                    .after_vertical = "»",
                },
            .restricted_second = "   Need a white account / special permission / cloaking.",
            .black_vertical =
                {
                    .before = "\u26A0\uFE0F The vertical «",
                    .after = "» belongs to a grey/black category",
                },
            .grey_vertical =
                {
                    .before = "\u2139\uFE0F The vertical «",
                    .after = "» is grey, requires caution",
                },
        },
    .verdicts =
        {
            .banned = "Launch impossible — change source",
            .excellent = "Excellent — Launch it!",
            .high_roi_risky = "High ROI, but risks exist — test cautiously",
            .good = "Good — Test it",
            .good_high_risk = "Good, but high risk — small budget",
            .caution = "Caution — Small test",
            .weak = "Weak — Improve the offer",
            .loss = "Loss — Don't launch",
        },
    .factors =
        {
            .roi_very_high = "Very high profitability (>200%)",
            .roi_high = "High profitability (>100%)",
            .roi_medium = "Medium profitability",
            .roi_low = "Low profitability",
            .roi_loss = "Unprofitable campaign",
            .risk_low = {.before = "Risk: low (", .after = "/10)"},
            .risk_moderate = {.before = "Risk: moderate (", .after = "/10)"},
            .risk_high = {.before = "Risk: high (", .after = "/10)"},
            .risk_critical = {.before = "Risk: critical (", .after = "/10) \u26A0"},
            .high_risk_vertical = {.before = "High-risk vertical (base risk ", .after = "/10)"},
            .fast_payback = {.before = "Fast payback (\u2264", .after = " days)"},
            .low_quality_source = {.before = "Low-quality traffic source (risk ", .after = "/6)"},
        },
    .recommendations =
        {
            .banned_first = "Choose a different traffic source for this vertical",
            .banned_second = "Consider: Tizers, Push, PopUnder or Adult networks",
            .restricted_first = "Use cloaking or prepare a white offer",
            .restricted_second = "Create an authorized advertiser account",
            .scale_up = "Launch with full budget, scale up",
            .test_budget = "Test: 20-30% of budget, analyze CR by day",
            .improve_landing = "Improve landing page and pre-lander before scaling",
            .review_payout = "Review the payout or change the offer",
            .low_conversion = "Conversion below average — check the landing page",
            .low_approval = "Low approval — discuss terms with the advertiser",
        },
    .breakdown =
        {
            .vertical = "Vertical",
            .source = "Source",
            .moderation = "Moderation",
            .financial = "Financial",
            .word_banned = "banned",
            .word_restricted = "restricted",
            .word_ok = "ok",
        },
};
