// Timings of the main window, offscreen: one recalculation (reading the form, evaluating and
// redrawing the results panel) and the construction of a whole window.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tests/window/kivo_analyzer_probe.h"
#include "texts/text_set.h"
#include "window/app_icon.h"
#include "window/kivo_analyzer.h"
#include "window/observable_var.h"

namespace {

// The first window of a process, where fonts, styles and the icon are loaded: each sample is a
// fresh process of this program (see main) that builds one window, lets it be painted and
// reports the time from the start of the construction to the end of that first turn of the
// event loop.
double first_construction_in_child() {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execl("/proc/self/exe", "bench_window", "--first-construction-child", fd.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buffer[64] = {};
    const ssize_t got = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return got > 0 ? std::atof(buffer) : -1;
}

int first_construction_child(int out_fd) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qt_argc = 1;
    char name[] = "bench_window";
    char* qt_argv[] = {name, nullptr};
    QApplication app(qt_argc, qt_argv);
    const auto start = std::chrono::steady_clock::now();
    auto root = std::make_unique<QWidget>();
    new KivoAnalyzer(root.get(), ru_text_set());
    QCoreApplication::processEvents();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const std::string text = std::to_string(ms);
    const bool written = write(out_fd, text.data(), text.size()) > 0;
    QFile::remove(get_app_icon_path());  // each process writes its own
    _exit(written ? 0 : 1);
}

void BM_FirstConstruction(benchmark::State& state) {
    for (auto _ : state) {
        const double ms = first_construction_in_child();
        if (ms < 0) {
            state.SkipWithError("the child process reported nothing");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_FirstConstruction)
    ->UseManualTime()
    ->Iterations(15)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

// `_calculate` alone (read, evaluate, rebuild the results panel) is timed; the event loop's
// own work that follows (layout and repaint of the visible window) is timed separately.
void recalculation(benchmark::State& state, const TextSet& texts, const char* vertical,
                   bool with_event_loop) {
    QWidget root;
    KivoAnalyzerProbe window(*new KivoAnalyzer(&root, texts));  // the window belongs to root
    window.v_vertical()->set(QString::fromUtf8(vertical));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window._calculate();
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
    if (argc == 3 && std::strcmp(argv[1], "--first-construction-child") == 0)
        return first_construction_child(std::atoi(argv[2]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
