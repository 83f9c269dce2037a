// Evaluations per second: calculate over every vertical and source pair with the form's start
// values, one pair per iteration. items_per_second is the figure to read.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/engine.h"
#include "tests/engine/start_values.h"

namespace {

std::vector<engine::OfferParams> every_pair(const EngineTexts& texts) {
    std::vector<engine::OfferParams> offers;
    for (std::string_view vertical : engine::VERTICALS(texts).keys()) {
        for (std::string_view source : engine::SOURCES(texts).keys()) {
            offers.push_back(engine_test::start_values(std::string(texts.models.per_click),
                                                       std::string(vertical), std::string(source)));
        }
    }
    return offers;
}

void calculate_every_pair(benchmark::State& state, const EngineTexts& texts) {
    const std::vector<engine::OfferParams> offers = every_pair(texts);
    std::size_t next = 0;
    for (auto _ : state) {
        engine::OfferResult result = engine::calculate(offers[next], texts);
        benchmark::DoNotOptimize(result);
        next = next + 1 == offers.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CalculateRussian(benchmark::State& state) { calculate_every_pair(state, ru_engine_texts); }
void BM_CalculateEnglish(benchmark::State& state) { calculate_every_pair(state, en_engine_texts); }

// The table lookups alone, the part that grows with the table sizes.
void BM_RestrictionStatus(benchmark::State& state) {
    const auto offers = every_pair(ru_engine_texts);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::get_restriction_status(
            offers[next].source, offers[next].vertical, ru_engine_texts));
        next = next + 1 == offers.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_CalculateRussian);
BENCHMARK(BM_CalculateEnglish);
BENCHMARK(BM_RestrictionStatus);

}  // namespace

BENCHMARK_MAIN();
