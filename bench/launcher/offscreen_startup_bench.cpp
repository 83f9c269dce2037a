// Start-up of the analyzer program beside the baseline windows of bare_window.cpp, offscreen:
// from starting a process to its first complete frame, in paired, interleaved runs (bare,
// text, main, bare, ...). The target holds `main` against the QMainWindow with one QLabel.
//
//   launcher_offscreen_bench [--runs=N] [--program-dir=DIR] [--before-dir=DIR2]
//
// Each run is a fresh process of this program (started again as a child) that does what the
// analyzer's `main` does (QApplication, the launcher loading the Russian build from DIR, by
// default the build's program folder) or shows the bare window. It reports the moment its
// first frame holding the results panel (for the bare windows: any frame) has been painted,
// taken when the event loop next falls idle after that paint, and its peak RSS then. With
// DIR2 (another build's program folder) that program runs in every turn too, for a
// before/after under the same load.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "launcher/build_loader.h"
#include "launcher/launcher.h"
#include "launcher/program_files.h"

namespace {

using Clock = std::chrono::steady_clock;

long peak_rss_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

bool in_results_panel(const QObject* object) {
    for (; object != nullptr; object = object->parent())
        if (object->objectName() == QLatin1String("right")) return true;
    return false;
}

// Watches paints: once a wanted widget has been painted, the frame is complete when the event
// loop next has nothing to do; then the time and the peak RSS go to `out_fd` and the process
// ends at once.
class FirstFrame : public QObject {
  public:
    FirstFrame(bool results_only, int out_fd) : results_only_(results_only), out_fd_(out_fd) {
        qApp->installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] {
                    if (!painted_) return;
                    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         Clock::now().time_since_epoch())
                                         .count();
                    const std::string line =
                        std::to_string(now) + " " + std::to_string(peak_rss_kb()) + "\n";
                    if (write(out_fd_, line.data(), line.size()) < 0) _exit(3);
                    _exit(0);
                });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && (!results_only_ || in_results_panel(watched)))
            painted_ = true;
        return false;
    }

  private:
    bool results_only_;
    int out_fd_;
    bool painted_ = false;
};

int child(const std::string& kind, const QString& program_dir, int out_fd) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qt_argc = 1;
    char name[] = "launcher_offscreen_bench";
    char* qt_argv[] = {name, nullptr};
    QApplication application(qt_argc, qt_argv);
    QApplication::setQuitOnLastWindowClosed(false);
    FirstFrame watch(kind == "main", out_fd);
    if (kind == "main") {
        BuildLoader loader(
            program_dir,
            qor::parse_manifest(kShippedManifest).value_or(std::vector<qor::ShippedFile>{}),
            packaged_extraction_folder());
        Launcher launcher(loader, [](const QString&, const QString&) { _exit(4); });
        if (!launcher.start()) return 4;
        return QApplication::exec();
    }
    // As bench/launcher/bare_window.cpp.
    QMainWindow text_window;
    QWidget bare_window;
    QWidget& window = kind == "text" ? text_window : bare_window;
    if (kind == "text")
        text_window.setCentralWidget(new QLabel(QStringLiteral("Qor Lumet — 631.8%")));
    window.setWindowTitle(QStringLiteral("Bare Window"));
    window.resize(1160, 760);
    window.show();
    return QApplication::exec();
}

struct Sample {
    double ms = 0;
    double rss_kb = 0;
};

// Starts this program as a child of `kind`; the time from the start to its first frame.
bool run(const std::string& kind, const std::string& program_dir, Sample& sample) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        const std::string fd = std::to_string(pipe_fds[1]);
        fcntl(pipe_fds[1], F_SETFD, 0);
        execl("/proc/self/exe", "launcher_offscreen_bench", "--child", kind.c_str(),
              program_dir.c_str(), fd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_fds[1]);
    char buffer[128] = {};
    const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer - 1);
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got <= 0) return false;
    long long frame_ns = 0;
    long rss = 0;
    if (std::sscanf(buffer, "%lld %ld", &frame_ns, &rss) != 2) return false;
    const long long start_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    sample.ms = double(frame_ns - start_ns) / 1e6;
    sample.rss_kb = double(rss);
    return true;
}

void print_load(const char* when) {
    std::ifstream loadavg("/proc/loadavg");
    std::string line;
    std::getline(loadavg, line);
    std::printf("load average %s: %s\n", when, line.c_str());
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// `main_values` against `base_values` turn by turn (min, median, max of the ratios).
void row(const char* name, const std::vector<double>& main_values,
         const std::vector<double>& base_values, const std::vector<double>& other_values,
         const char* target) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < main_values.size(); ++i)
        ratios.push_back(main_values[i] / base_values[i]);
    std::printf("%-32s %9.1f %9.1f %9.1f | %6.2f %6.2f %6.2f %8s\n", name, median(main_values),
                median(base_values), median(other_values),
                *std::min_element(ratios.begin(), ratios.end()), median(ratios),
                *std::max_element(ratios.begin(), ratios.end()), target);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        if (argc != 5) return 2;  // never start another child from a child
        return child(argv[2], QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    }

    int runs = 21;
    std::string program_dir = QOR_PROGRAM_DIR;
    std::string before_dir;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::atoi(argv[i] + 7);
        if (std::strncmp(argv[i], "--program-dir=", 14) == 0) program_dir = argv[i] + 14;
        if (std::strncmp(argv[i], "--before-dir=", 13) == 0) before_dir = argv[i] + 13;
    }
    // A private runtime and temporary folder: each start writes its icon file there.
    char folder[] = "/tmp/launcher_offscreen_bench.XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("TMPDIR", folder, 1);
    struct Kind {
        const char* kind;
        std::string dir;
    };
    std::vector<Kind> kinds{{"bare", program_dir}, {"text", program_dir}, {"main", program_dir}};
    if (!before_dir.empty()) kinds.push_back({"main", before_dir});
    std::vector<std::vector<double>> ms(kinds.size()), rss(kinds.size());
    Sample warm;
    for (const Kind& k : kinds) run(k.kind, k.dir, warm);  // loads the libraries' pages
    print_load("before the runs");
    for (int i = 0; i < runs; ++i) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            Sample sample;
            if (!run(kinds[k].kind, kinds[k].dir, sample)) {
                std::fprintf(stderr, "%s run failed\n", kinds[k].kind);
                std::filesystem::remove_all(folder);
                return 1;
            }
            ms[k].push_back(sample.ms);
            rss[k].push_back(sample.rss_kb);
        }
    }
    print_load("after the runs");
    std::printf("offscreen, runs: %d (each program, interleaved)\n", runs);
    std::printf("%-32s %9s %9s %9s | %6s %6s %6s %8s\n", "figure (medians; main/Qt+label)", "main",
                "Qt+label", "bare Qt", "min", "median", "max", "target");
    row("start to first results, ms", ms[2], ms[1], ms[0], "<= 1.6");
    row("peak RSS at that frame, kB", rss[2], rss[1], rss[0], "<= 1.25");
    if (!before_dir.empty()) {
        row("before: start to first results", ms[3], ms[1], ms[0], "<= 1.6");
        row("before: peak RSS, kB", rss[3], rss[1], rss[0], "<= 1.25");
        std::printf("%-32s %9s %9s %9s | %6s %6s %6s\n", "", "main", "before", "", "min", "median",
                    "max");
        row("start: this / before", ms[2], ms[3], ms[1], "-");
    }
    std::filesystem::remove_all(folder);
    return 0;
}
