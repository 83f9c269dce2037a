// Timings of the main window, offscreen: one recalculation (reading the form, evaluating and
// redrawing the results panel) and the construction of a whole window.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <memory>

#include "texts/text_set.h"
#include "window/kivo_analyzer.h"
#include "window/observable_var.h"

namespace {

// The first window of the process: fonts and styles are loaded here. Runs once, first.
void BM_FirstConstruction(benchmark::State& state) {
    for (auto _ : state) {
        auto root = std::make_unique<QWidget>();
        new KivoAnalyzer(root.get(), ru_text_set());
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FirstConstruction)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

// `_calculate` alone (read, evaluate, rebuild the results panel) is timed; the event loop's
// own work that follows (layout and repaint of the visible window) is timed separately.
void recalculation(benchmark::State& state, const TextSet& texts, const char* vertical,
                   bool with_event_loop) {
    QWidget root;
    auto* window = new KivoAnalyzer(&root, texts);
    window->v_vertical->set(QString::fromUtf8(vertical));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window->_calculate();
        if (!with_event_loop) state.PauseTiming();
        QCoreApplication::processEvents();
        if (!with_event_loop) state.ResumeTiming();
    }
}

void BM_Recalculation_Start(benchmark::State& state) {
    recalculation(state, ru_text_set(), "E-commerce", false);
}
BENCHMARK(BM_Recalculation_Start)->Unit(benchmark::kMicrosecond);

// The largest panel: three warnings, five factors.
void BM_Recalculation_Banned(benchmark::State& state) {
    recalculation(state, ru_text_set(), "Гемблинг", false);
}
BENCHMARK(BM_Recalculation_Banned)->Unit(benchmark::kMicrosecond);

void BM_RecalculationWithLayoutAndPaint_Start(benchmark::State& state) {
    recalculation(state, ru_text_set(), "E-commerce", true);
}
BENCHMARK(BM_RecalculationWithLayoutAndPaint_Start)->Unit(benchmark::kMicrosecond);

void BM_RecalculationWithLayoutAndPaint_Banned(benchmark::State& state) {
    recalculation(state, ru_text_set(), "Гемблинг", true);
}
BENCHMARK(BM_RecalculationWithLayoutAndPaint_Banned)->Unit(benchmark::kMicrosecond);

void BM_Construction(benchmark::State& state) {
    for (auto _ : state) {
        auto root = std::make_unique<QWidget>();
        new KivoAnalyzer(root.get(), en_text_set());
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_Construction)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
