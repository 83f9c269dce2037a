/*
 * Holds the fixed rows of the vertical, source and restriction tables, without any key text. Each
 * row points through a member pointer at its key in the language's VerticalKeys or SourceKeys, so
 * the key is read from the EngineTexts at lookup time and one set of rows serves every language.
 * Restriction rows name verticals by enumerator, and VerticalKeyList turns those into key texts of
 * the same language. VERTICALS, SOURCES and RESTRICTIONS pair an EngineTexts with a Layout: the
 * row count, a key function, an info function and the row a missing key gets.
 */
#include "engine/tables.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

// Vertical rows, in table order.
enum Vertical : std::uint8_t {
    // Each enumerator's value is the index of its row in kVerticalRows, so this order and the
    // table's must match line for line.
    ecommerce,
    education,
    games_mobile,
    automotive,
    tourism,
    beauty,
    dating_mainstream,
    health_supplements,
    weight_loss,
    finance_loans,
    finance_invest,
    insurance,
    nutra_pharma,
    bookmakers,
    crypto,
    gambling,
    adult_mainstream,
    adult_hardcore,
    dating_adult,
    grey_goods,
    weight_loss_aggressive,
    // Not a row: the count, which sizes kVerticalRows and the layout; more rows than this do not
    // compile.
    vertical_count
};

// Source rows, in table order.
enum Source : std::uint8_t {
    // Each enumerator's value is the index of its row in kSourceRows and the source named by a
    // restriction row, so this order must match kSourceRows.
    facebook_ads,
    google_ads,
    tiktok_ads,
    vk_ads,
    mytarget,
    yandex_direct,
    telegram_ads,
    telegram_posts,
    tizers,
    push_propeller,
    push_richads,
    native_mgid,
    native_taboola,
    popunder,
    seo_content,
    email,
    inapp_unity,
    inapp_ironsource,
    twitter_x,
    bing_ads,
    pinterest_ads,
    snapchat_ads,
    adult_trafficjunky,
    adult_exoclick,
    arbitrage_bought,
    // The count, which sizes both kSourceRows and kRestrictionRows.
    source_count
};

struct VerticalRow {
    // Member pointer into VerticalKeys: the language fills in the text, and the row only says
    // which field holds it.
    std::string_view VerticalKeys::*key;
    // The base risk, 2 to 9, and the moderation category word read by the warnings and by
    // category_risk_of.
    VerticalInfo info;
};

constexpr std::array<VerticalRow, vertical_count> kVerticalRows{{
    {&VerticalKeys::ecommerce, {2, "white"}},
    {&VerticalKeys::education, {2, "white"}},
    {&VerticalKeys::games_mobile, {3, "white"}},
    {&VerticalKeys::automotive, {3, "white"}},
    {&VerticalKeys::tourism, {3, "white"}},
    {&VerticalKeys::beauty, {3, "white"}},
    {&VerticalKeys::dating_mainstream, {4, "grey"}},
    {&VerticalKeys::health_supplements, {5, "grey"}},
    {&VerticalKeys::weight_loss, {5, "grey"}},
    {&VerticalKeys::finance_loans, {7, "grey"}},
    {&VerticalKeys::finance_invest, {7, "grey"}},
    {&VerticalKeys::insurance, {5, "grey"}},
    {&VerticalKeys::nutra_pharma, {6, "grey"}},
    {&VerticalKeys::bookmakers, {7, "grey"}},
    {&VerticalKeys::crypto, {9, "grey"}},
    {&VerticalKeys::gambling, {9, "black"}},
    {&VerticalKeys::adult_mainstream, {7, "black"}},
    {&VerticalKeys::adult_hardcore, {9, "black"}},
    {&VerticalKeys::dating_adult, {7, "black"}},
    {&VerticalKeys::grey_goods, {8, "black"}},
    {&VerticalKeys::weight_loss_aggressive, {8, "black"}},
}};

struct SourceRow {
    std::string_view SourceKeys::*key;
    // The lead multiplier and the source risk 1 to 6: facebook_ads' 1.15 raises 1000 clicks at 2
    // percent from 20 to 23 leads, while the cost stays the same.
    SourceInfo info;
};

constexpr std::array<SourceRow, source_count> kSourceRows{{
    {&SourceKeys::facebook_ads, {1.15, 1}},
    {&SourceKeys::google_ads, {1.2, 1}},
    {&SourceKeys::tiktok_ads, {1.05, 2}},
    {&SourceKeys::vk_ads, {1.0, 2}},
    {&SourceKeys::mytarget, {0.95, 2}},
    {&SourceKeys::yandex_direct, {1.1, 1}},
    {&SourceKeys::telegram_ads, {1.05, 2}},
    {&SourceKeys::telegram_posts, {0.95, 3}},
    {&SourceKeys::tizers, {0.8, 4}},
    {&SourceKeys::push_propeller, {0.78, 4}},
    {&SourceKeys::push_richads, {0.8, 4}},
    {&SourceKeys::native_mgid, {1.0, 2}},
    {&SourceKeys::native_taboola, {1.02, 2}},
    {&SourceKeys::popunder, {0.65, 5}},
    {&SourceKeys::seo_content, {1.25, 1}},
    {&SourceKeys::email, {0.9, 3}},
    {&SourceKeys::inapp_unity, {0.9, 3}},
    {&SourceKeys::inapp_ironsource, {0.92, 3}},
    {&SourceKeys::twitter_x, {0.95, 3}},
    {&SourceKeys::bing_ads, {1.05, 2}},
    {&SourceKeys::pinterest_ads, {0.9, 2}},
    {&SourceKeys::snapchat_ads, {0.88, 3}},
    {&SourceKeys::adult_trafficjunky, {0.75, 5}},
    {&SourceKeys::adult_exoclick, {0.72, 5}},
    {&SourceKeys::arbitrage_bought, {0.7, 6}},
}};

// The vertical lists of the restriction rows, each in list order.
constexpr std::uint8_t kFacebookBanned[] = {
    gambling,   adult_mainstream, adult_hardcore,        dating_adult,
    grey_goods, crypto,           weight_loss_aggressive};
// Each list holds Vertical enumerators narrowed to one byte, and VerticalKeyList reads them as row
// indices.
constexpr std::uint8_t kFacebookRestricted[] = {bookmakers, finance_loans, finance_invest,
                                                nutra_pharma, dating_mainstream};
constexpr std::uint8_t kGoogleBanned[] = {gambling, adult_mainstream, adult_hardcore, dating_adult,
                                          grey_goods};
constexpr std::uint8_t kGoogleRestricted[] = {crypto, finance_invest, bookmakers, nutra_pharma,
                                              weight_loss_aggressive};
constexpr std::uint8_t kTikTokBanned[] = {gambling,       adult_mainstream, adult_hardcore,
                                          dating_adult,   grey_goods,       crypto,
                                          finance_invest, bookmakers};
constexpr std::uint8_t kTikTokRestricted[] = {nutra_pharma, weight_loss, dating_mainstream};
constexpr std::uint8_t kVkBanned[] = {adult_hardcore, grey_goods};
constexpr std::uint8_t kVkRestricted[] = {gambling, adult_mainstream, dating_adult, crypto,
                                          bookmakers};
constexpr std::uint8_t kMyTargetBanned[] = {adult_hardcore, grey_goods};
constexpr std::uint8_t kMyTargetRestricted[] = {gambling, adult_mainstream, dating_adult, crypto};
constexpr std::uint8_t kYandexBanned[] = {adult_hardcore, grey_goods};
constexpr std::uint8_t kYandexRestricted[] = {gambling, crypto, finance_invest, nutra_pharma};
constexpr std::uint8_t kTelegramAdsBanned[] = {gambling, adult_mainstream, adult_hardcore,
                                               dating_adult, grey_goods};
constexpr std::uint8_t kTelegramAdsRestricted[] = {crypto, finance_invest, bookmakers};
// Shared by several rows, as a banned list for some sources and as a restricted list for others.
constexpr std::uint8_t kOnlyAdultHardcore[] = {adult_hardcore};
constexpr std::uint8_t kTizersRestricted[] = {adult_mainstream, dating_adult};
// On these adult networks the banned verticals are white ones, the reverse of most rows.
constexpr std::uint8_t kTrafficJunkyBanned[] = {ecommerce, education, games_mobile};
constexpr std::uint8_t kExoClickBanned[] = {ecommerce, education};
constexpr std::uint8_t kNativeBanned[] = {adult_hardcore, adult_mainstream};
constexpr std::uint8_t kNativeRestricted[] = {gambling, crypto};
constexpr std::uint8_t kUnityBanned[] = {adult_mainstream, adult_hardcore, gambling};
constexpr std::uint8_t kUnityRestricted[] = {bookmakers};
constexpr std::uint8_t kIronSourceBanned[] = {adult_mainstream, adult_hardcore};
constexpr std::uint8_t kIronSourceRestricted[] = {gambling};
constexpr std::uint8_t kTwitterRestricted[] = {gambling, adult_mainstream, crypto};
constexpr std::uint8_t kBingBanned[] = {gambling, adult_mainstream, adult_hardcore};
constexpr std::uint8_t kBingRestricted[] = {crypto, finance_invest};
constexpr std::uint8_t kPinterestBanned[] = {gambling, adult_mainstream, adult_hardcore, bookmakers,
                                             crypto};
constexpr std::uint8_t kPinterestRestricted[] = {dating_mainstream};
constexpr std::uint8_t kSnapchatBanned[] = {gambling, adult_mainstream, adult_hardcore};
constexpr std::uint8_t kSnapchatRestricted[] = {dating_adult, crypto};

// An empty list, written {}, bans or restricts nothing. The source is an enumerator, so the row's
// key comes from kSourceRows.
struct RestrictionRow {
    Source source;
    std::span<const std::uint8_t> banned;
    std::span<const std::uint8_t> restricted;
};

// RESTRICTIONS keeps an order of its own, not that of SOURCES.
constexpr std::array<RestrictionRow, source_count> kRestrictionRows{{
    {facebook_ads, kFacebookBanned, kFacebookRestricted},
    {google_ads, kGoogleBanned, kGoogleRestricted},
    {tiktok_ads, kTikTokBanned, kTikTokRestricted},
    {vk_ads, kVkBanned, kVkRestricted},
    {mytarget, kMyTargetBanned, kMyTargetRestricted},
    {yandex_direct, kYandexBanned, kYandexRestricted},
    {telegram_ads, kTelegramAdsBanned, kTelegramAdsRestricted},
    {telegram_posts, kOnlyAdultHardcore, {}},
    {tizers, kOnlyAdultHardcore, kTizersRestricted},
    {push_propeller, {}, kOnlyAdultHardcore},
    {push_richads, {}, kOnlyAdultHardcore},
    {adult_trafficjunky, kTrafficJunkyBanned, {}},
    {adult_exoclick, kExoClickBanned, {}},
    {seo_content, {}, {}},
    {email, kOnlyAdultHardcore, {}},
    {native_mgid, kNativeBanned, kNativeRestricted},
    {native_taboola, kNativeBanned, kNativeRestricted},
    {popunder, {}, {}},
    {inapp_unity, kUnityBanned, kUnityRestricted},
    {inapp_ironsource, kIronSourceBanned, kIronSourceRestricted},
    {twitter_x, kOnlyAdultHardcore, kTwitterRestricted},
    {bing_ads, kBingBanned, kBingRestricted},
    {pinterest_ads, kPinterestBanned, kPinterestRestricted},
    {snapchat_ads, kSnapchatBanned, kSnapchatRestricted},
    {arbitrage_bought, {}, {}},
}};

// Reads the row's key out of the language's VerticalKeys through the member pointer; row must be
// below vertical_count, and this is not checked.
std::string_view vertical_key(const EngineTexts& texts, std::size_t row) {
    return texts.verticals.*kVerticalRows[row].key;
}
// The info is the same in every language; the unused texts parameter keeps the shape the layout's
// info function takes.
VerticalInfo vertical_info(const EngineTexts&, std::size_t row) { return kVerticalRows[row].info; }

// Same member-pointer read as for verticals, on SourceKeys.
std::string_view source_key(const EngineTexts& texts, std::size_t row) {
    return texts.sources.*kSourceRows[row].key;
}
SourceInfo source_info(const EngineTexts&, std::size_t row) { return kSourceRows[row].info; }

// A restriction row's key is its source's key taken through kSourceRows, so both tables always
// give the same text for a source.
std::string_view restriction_key(const EngineTexts& texts, std::size_t row) {
    return source_key(texts, kRestrictionRows[row].source);
}
// The lists are wrapped, not turned into texts here; each VerticalKeyList keeps a pointer to
// texts, so the EngineTexts must outlive the result.
SourceRestrictions restriction_info(const EngineTexts& texts, std::size_t row) {
    const RestrictionRow& r = kRestrictionRows[row];
    return {VerticalKeyList(texts, r.banned), VerticalKeyList(texts, r.restricted)};
}

// kMissingVertical and kMissingSource are the rows given for a key the table lacks.
constexpr VerticalTable::Layout kVerticalLayout{vertical_count, vertical_key, vertical_info,
                                                kMissingVertical};
constexpr SourceTable::Layout kSourceLayout{source_count, source_key, source_info, kMissingSource};
// A source not in this table gets an empty SourceRestrictions, so contains finds nothing and the
// status is kOk.
const RestrictionTable::Layout kRestrictionLayout{source_count, restriction_key, restriction_info,
                                                  SourceRestrictions{}};

}  // namespace

// Maps the i-th enumerator of the list to its key in the language; i must be below the list's
// size.
std::string_view VerticalKeyList::operator[](std::size_t i) const {
    return vertical_key(*texts_, rows_[i]);
}

// Linear scan comparing key texts; no list here has more than eight entries.
bool VerticalKeyList::contains(std::string_view key) const {
    return std::any_of(rows_.begin(), rows_.end(),
                       [&](std::uint8_t row) { return vertical_key(*texts_, row) == key; });
}

// The views point into the EngineTexts, not into the vector, so they share its lifetime.
std::vector<std::string_view> VerticalKeyList::to_vector() const { return {begin(), end()}; }

// Each call builds a new light view over the fixed rows; calculate rebuilds the views on every
// evaluation.
VerticalTable VERTICALS(const EngineTexts& texts) { return {texts, kVerticalLayout}; }
SourceTable SOURCES(const EngineTexts& texts) { return {texts, kSourceLayout}; }
RestrictionTable RESTRICTIONS(const EngineTexts& texts) { return {texts, kRestrictionLayout}; }

}  // namespace engine
