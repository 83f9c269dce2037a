// Fuzzes one offer evaluation and the money texts of its results, in both languages.
// Numbers come raw (any double, NaN and infinities included) or from a small set of edge
// values; keys are a table key, a known key with bytes added, or free text.

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "engine/engine.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/utf8_check.h"
#include "texts/engine_texts.h"
#include "texts/text_set.h"
#include "texts/window_texts.h"
#include "window/number_format.h"

namespace {

// The first consumed value chooses the source: a fixed edge value, a moderate value within plus or
// minus ten million, or a double spread over the whole range.
double pick_number(FuzzedDataProvider& in) {
    // Signed zeros, values near the bottom of the range (5e-324 is the smallest positive
    // subnormal), near the top, both infinities and NaN.
    static constexpr std::array<double, 12> edges{0.0,
                                                  -0.0,
                                                  1.0,
                                                  -1.0,
                                                  100.0,
                                                  1e-308,
                                                  5e-324,
                                                  1e308,
                                                  -1e308,
                                                  std::numeric_limits<double>::infinity(),
                                                  -std::numeric_limits<double>::infinity(),
                                                  std::numeric_limits<double>::quiet_NaN()};
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            return in.PickValueInArray(edges);
        case 1:
            return in.ConsumeFloatingPointInRange(-1e7, 1e7);
        default:
            return in.ConsumeFloatingPoint<double>();
    }
}

// Either an exact key of the table, a key with up to 8 bytes appended, or free text of up to 64
// bytes; the first two rely on the table having a row, since size() - 1 would wrap on an empty
// one.
template <class Table>
std::string pick_key(FuzzedDataProvider& in, const Table& table) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            return std::string(
                table.key(in.ConsumeIntegralInRange<std::size_t>(0, table.size() - 1)));
        case 1: {
            std::string key(table.key(in.ConsumeIntegralInRange<std::size_t>(0, table.size() - 1)));
            // The appended bytes may be empty, leaving the exact key.
            return key + in.ConsumeRandomLengthString(8);
        }
        default:
            return in.ConsumeRandomLengthString(64);
    }
}

// One of the language's four payment model texts, or free text of up to 32 bytes.
std::string pick_model(FuzzedDataProvider& in, const PaymentModelTexts& models) {
    switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0:
            return std::string(models.per_click);
        case 1:
            return std::string(models.per_impressions);
        case 2:
            return std::string(models.per_lead);
        case 3:
            return std::string(models.per_action);
        default:
            return in.ConsumeRandomLengthString(32);
    }
}

// The result's colour must equal one entry's colour exactly.
bool is_palette_colour(const std::string& colour) {
    const auto entries = engine::C.entries();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const engine::PaletteEntry& e) { return e.colour == colour; });
}

// For any value, NaN and infinities included, the money text must be non-empty and valid UTF-8.
void check_money_text(double value, const char* million_suffix) {
    const QByteArray text = format_money(value, million_suffix).toUtf8();
    FUZZ_CHECK(!text.isEmpty());
    FUZZ_CHECK(is_valid_utf8(std::string_view(text.constData(), text.size())));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Taking the whole text set keeps the engine texts and the million suffix in the same
    // language.
    const TextSet& set = in.ConsumeBool() ? ru_text_set() : en_text_set();
    const EngineTexts& texts = set.engine;

    // The initializers run in order, so the input bytes are consumed field by field; daily_clicks
    // takes any 64-bit value, negatives and extremes included.
    engine::OfferParams params{
        .model = pick_model(in, texts.models),
        .cpc = pick_number(in),
        .conv_pct = pick_number(in),
        .approve = pick_number(in),
        .payout = pick_number(in),
        .daily_clicks = in.ConsumeIntegral<std::int64_t>(),
        .extra_costs = pick_number(in),
        .vertical = pick_key(in, engine::VERTICALS(texts)),
        .source = pick_key(in, engine::SOURCES(texts)),
    };
    // Free text may be invalid UTF-8, and the result carries the input texts unchanged (checked
    // below), so the output texts are held to valid UTF-8 only when all three inputs are.
    const bool utf8_in = is_valid_utf8(params.model) && is_valid_utf8(params.vertical) &&
                         is_valid_utf8(params.source);

    const engine::OfferResult r = engine::calculate(params, texts);

    // These bounds must hold for every input, unknown keys and non-finite numbers included.
    FUZZ_CHECK(r.risk_score >= 0 && r.risk_score <= 10);
    FUZZ_CHECK(r.risk_breakdown.size() == 4);
    FUZZ_CHECK(r.warnings.size() <= 3);
    FUZZ_CHECK(r.factors.size() >= 2 && r.factors.size() <= 5);
    FUZZ_CHECK(r.recommendations.size() >= 1 && r.recommendations.size() <= 5);
    FUZZ_CHECK(is_palette_colour(r.rec_color));
    FUZZ_CHECK(r.restriction == engine::kBanned || r.restriction == engine::kRestricted ||
               r.restriction == engine::kOk);
    FUZZ_CHECK(r.mod_category == "white" || r.mod_category == "grey" || r.mod_category == "black");
    FUZZ_CHECK(r.model == params.model && r.vertical == params.vertical &&
               r.source == params.source);

    if (utf8_in) {
        auto valid = [](const std::string& s) { return is_valid_utf8(s); };
        FUZZ_CHECK(valid(r.rec_text) && valid(r.rec_icon));
        FUZZ_CHECK(std::all_of(r.warnings.begin(), r.warnings.end(), valid));
        FUZZ_CHECK(std::all_of(r.factors.begin(), r.factors.end(), valid));
        FUZZ_CHECK(std::all_of(r.recommendations.begin(), r.recommendations.end(), valid));
        for (const auto& entry : r.risk_breakdown)
            FUZZ_CHECK(valid(entry.label) && valid(entry.value));
    }

    const char* suffix = set.window.million_suffix;
    // The four money figures of the result, which raw inputs can make NaN or infinite.
    for (double money : {r.profit_day, r.profit_month, r.cost_day, r.revenue_day}) {
        check_money_text(money, suffix);
    }
    // The formatter on its own, over the whole range of doubles.
    check_money_text(in.ConsumeFloatingPoint<double>(), suffix);
    return 0;
}
