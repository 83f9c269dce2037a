/*
 * Russian engine texts: every EngineTexts field is set, in the struct's own order, and its views
 * point at literals with static storage. The Russian table keys differ from the English ones, so
 * lookups have to use the keys of the same text set they were displayed from. The moderation words
 * are also translated here.
 */
#include "texts/engine_texts.h"

// Russian texts of the evaluation engine. Emoji with a variation selector are written as code
// points, so the selector is visible here.
extern const EngineTexts ru_engine_texts;
// Defined after its extern declaration so that this const object has external linkage for
// text_set.cpp. As in the English set, a TextAround wraps one value: fast_payback with 5 gives its
// before text, then "5", then " дней)". Both second warning lines start with three spaces to sit
// under their first line.
const EngineTexts ru_engine_texts{
    .verticals =
        {
            .ecommerce = "E-commerce",
            .education = "Образование",
            .games_mobile = "Игры (мобильные)",
            .automotive = "Авто",
            .tourism = "Туризм",
            .beauty = "Красота",
            .dating_mainstream = "Дейтинг (мейнстрим)",
            .health_supplements = "Здоровье/БАД",
            .weight_loss = "Похудение",
            .finance_loans = "Финансы (МФО/займы)",
            .finance_invest = "Финансы (инвест)",
            .insurance = "Страхование",
            .nutra_pharma = "Нутра (фарма)",
            .bookmakers = "Букмекеры",
            .crypto = "Крипто",
            .gambling = "Гемблинг",
            .adult_mainstream = "Адалт (мейнстрим)",
            .adult_hardcore = "Адалт (хардкор)",
            .dating_adult = "Дейтинг (адалт)",
            .grey_goods = "Серые товары",
            .weight_loss_aggressive = "Похудение (агресс.)",
        },
    .sources =
        {
            .facebook_ads = "Facebook Ads",
            .google_ads = "Google Ads",
            .tiktok_ads = "TikTok Ads",
            .vk_ads = "ВКонтакте (VK Ads)",
            .mytarget = "MyTarget",
            .yandex_direct = "Яндекс.Директ",
            .telegram_ads = "Telegram Ads",
            .telegram_posts = "Telegram (посевы)",
            .tizers = "Тизеры (Kadam/Марка)",
            .push_propeller = "Push (PropellerAds)",
            .push_richads = "Push (RichAds)",
            .native_mgid = "Нативная (MGID)",
            .native_taboola = "Нативная (Taboola)",
            .popunder = "PopUnder/ClickUnder",
            .seo_content = "SEO/Контент",
            .email = "Email-рассылки",
            .inapp_unity = "In-app (Unity Ads)",
            .inapp_ironsource = "In-app (IronSource)",
            .twitter_x = "Twitter/X Ads",
            .bing_ads = "Bing Ads",
            .pinterest_ads = "Pinterest Ads",
            .snapchat_ads = "Snapchat Ads",
            .adult_trafficjunky = "Adult (TrafficJunky)",
            .adult_exoclick = "Adult (ExoClick)",
            .arbitrage_bought = "Arbitrage (покупной)",
        },
    .models =
        {
            .per_click = "CPC - За клики",
            .per_impressions = "CPM - За показы",
            .per_lead = "CPL - За лиды",
            .per_action = "CPA - За действие",
        },
    .warnings =
        {
            .banned =
                {
                    .before_source = "\U0001F6AB ЗАПРЕЩЕНО: ",
                    .before_vertical = " не допускает вертикаль «",
                    .after_vertical = "»",
                },
            .banned_second = "   Аккаунт будет заблокирован. Используйте другой источник.",
            .restricted =
                {
                    .before_source = "\u26A0\uFE0F ОГРАНИЧЕНИЯ: ",
                    .before_vertical = " требует особых условий для «",
                    .after_vertical = "»",
                },
            .restricted_second = "   Нужен белый аккаунт / специальное разрешение / клоакинг.",
            .black_vertical =
                {
                    .before = "\u26A0\uFE0F Вертикаль «",
                    .after = "» относится к серо-чёрной категории",
                },
            .grey_vertical =
                {
                    .before = "\u2139\uFE0F Вертикаль «",
                    .after = "» — серая, требует осторожности",
                },
        },
    .verdicts =
        {
            .banned = "Запуск невозможен — смените источник",
            .excellent = "Отлично — Запускайте!",
            .high_roi_risky = "Высокий ROI, но есть риски — тестируйте осторожно",
            .good = "Хорошо — Тестируйте",
            .good_high_risk = "Хорошо, но риск высок — малый бюджет",
            .caution = "Осторожно — Малый тест",
            .weak = "Слабо — Доработайте оффер",
            .loss = "Убыток — Не запускайте",
        },
    .factors =
        {
            .roi_very_high = "Очень высокая рентабельность (>200%)",
            .roi_high = "Высокая рентабельность (>100%)",
            .roi_medium = "Средняя рентабельность",
            .roi_low = "Низкая рентабельность",
            .roi_loss = "Убыточная кампания",
            .risk_low = {.before = "Риск: низкий (", .after = "/10)"},
            .risk_moderate = {.before = "Риск: умеренный (", .after = "/10)"},
            .risk_high = {.before = "Риск: высокий (", .after = "/10)"},
            .risk_critical = {.before = "Риск: критический (", .after = "/10) \u26A0"},
            .high_risk_vertical = {.before = "Вертикаль высокого риска (базовый риск ",
                                   .after = "/10)"},
            .fast_payback = {.before = "Быстрая окупаемость (\u2264", .after = " дней)"},
            .low_quality_source = {.before = "Источник трафика низкого качества (риск ",
                                   .after = "/6)"},
        },
    .recommendations =
        {
            .banned_first = "Выберите другой источник трафика для этой вертикали",
            .banned_second = "Рассмотрите: Тизеры, Push, PopUnder или Adult-сети",
            .restricted_first = "Используйте клоакинг или подготовьте белый оффер",
            .restricted_second = "Создайте авторизованный аккаунт рекламодателя",
            .scale_up = "Запускайте с полным бюджетом, масштабируйте",
            .test_budget = "Тест: 20-30% бюджета, анализируйте CR по дням",
            .improve_landing = "Улучшите лендинг и прелендинг перед масштабом",
            .review_payout = "Пересмотрите выплату или смените оффер",
            .low_conversion = "Конверсия ниже нормы — проверьте лендинг",
            .low_approval = "Низкий апрув — обсудите условия с рекламодателем",
        },
    .breakdown =
        {
            .vertical = "Вертикаль",
            .source = "Источник",
            .moderation = "Модерация",
            .financial = "Финансовый",
            .word_banned = "бан",
            .word_restricted = "ограничение",
            .word_ok = "ок",
        },
};
