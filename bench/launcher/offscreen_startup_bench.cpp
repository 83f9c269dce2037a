// Start-up of the analyzer program beside two baselines, offscreen: from starting a process to
// its first complete frame, in paired, interleaved runs (bare, floor, main, bare, ...). The
// bare window (bare_window.cpp) draws nothing; the floor window (floor_window.h) draws the
// texts of the analyzer's first frame as plain labels in the same fonts and colours, taken
// from the analyzer's window in a first run. The target holds `main` against the floor.
//
//   launcher_offscreen_bench [--runs=N] [--program-dir=DIR] [--before-dir=DIR2]
//   launcher_offscreen_bench --write-texts=FILE [--program-dir=DIR]
//   launcher_offscreen_bench --print-manifest=DIR
//
// The second form only writes the texts of the analyzer's first frame to FILE, for the floor
// window (also for launcher_floor_window under X, see run.sh). The third prints the record of
// the language builds that DIR's `main` carries; a child run given it in QOR_RECORDED_MANIFEST
// checks the builds against it instead of this build's (callgrind.sh, for another build).
//
// Each run is a fresh process of this program (started again as a child) that does what the
// analyzer's `main` does (QApplication, the launcher loading the Russian build from DIR, by
// default the build's program folder) or shows a baseline window. It reports the moment its
// first frame holding the results panel (for the bare windows: any frame) has been painted,
// taken when the event loop next falls idle after that paint, and its peak RSS then. With
// DIR2 (another build's program folder) that program runs in every turn too, for a
// before/after under the same load.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QMainWindow>
#include <QRegularExpression>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/launcher/floor_window.h"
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
// loop next has nothing to do; then `complete` runs (once).
class FirstFrame : public QObject {
  public:
    FirstFrame(bool results_only, std::function<void()> complete)
        : results_only_(results_only), complete_(std::move(complete)) {
        qApp->installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] {
                    if (!painted_ || done_) return;
                    done_ = true;
                    complete_();
                });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && (!results_only_ || in_results_panel(watched)))
            painted_ = true;
        return false;
    }

  private:
    bool results_only_;
    std::function<void()> complete_;
    bool painted_ = false;
    bool done_ = false;
};

// The time and the peak RSS go to `out_fd`, and the process ends at once.
void report_and_exit(int out_fd) {
    const auto now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
            .count();
    const std::string line = std::to_string(now) + " " + std::to_string(peak_rss_kb()) + "\n";
    if (write(out_fd, line.data(), line.size()) < 0) _exit(3);
    _exit(0);
}

// The record of the language builds that the program in `program_dir` checks them against,
// as its `main` carries it (for another build's folder, a before/after); empty when none is
// found. Read once by the parent and handed to the runs in QOR_RECORDED_MANIFEST, so that no
// run pays for the search.
std::string manifest_carried_by(const std::string& program_dir) {
    QFile program(QDir(QString::fromStdString(program_dir)).filePath(QStringLiteral("main")));
    if (!program.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression record(
        QStringLiteral("(?:[0-9a-f]{32} [0-9]+ lib[a-z]+\\.so\n)+"));
    return record.match(QString::fromLatin1(program.readAll())).captured(0).toStdString();
}

// The record the analyzer's builds are checked against: the one handed over, or this build's.
std::string recorded_manifest() {
    const QByteArray handed = qgetenv("QOR_RECORDED_MANIFEST");
    if (handed.isEmpty()) return std::string(kShippedManifest);
    // A shell's $(...) drops the record's last line end.
    return handed.endsWith('\n') ? handed.toStdString() : handed.toStdString() + '\n';
}

// Starts the analyzer as its `main` does; false (after the launcher's error box) on a load
// failure.
bool start_analyzer(const QString& program_dir, std::optional<Launcher>& launcher,
                    std::optional<BuildLoader>& loader) {
    loader.emplace(
        program_dir,
        qor::parse_manifest(recorded_manifest()).value_or(std::vector<qor::ShippedFile>{}));
    launcher.emplace(*loader, [](const QString&, const QString& text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        _exit(4);
    });
    return launcher->start();
}

// The application of one offscreen run: its windows stay when closed, as the run ends itself.
class OffscreenApplication {
  public:
    OffscreenApplication() { QApplication::setQuitOnLastWindowClosed(false); }

  private:
    // Chosen before the application is made, which reads it.
    static int& offscreen(int& argc) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
    int argc_ = 1;
    char name_[25] = "launcher_offscreen_bench";
    char* argv_[2] = {name_, nullptr};
    QApplication application_{offscreen(argc_), argv_};
};

// `where` is the program folder for "main", the file of texts for "floor".
int child(const std::string& kind, const QString& where, int out_fd) {
    const OffscreenApplication application;
    FirstFrame watch(kind == "main", [out_fd] { report_and_exit(out_fd); });
    if (kind == "main") {
        std::optional<BuildLoader> loader;
        std::optional<Launcher> launcher;
        if (!start_analyzer(where, launcher, loader)) return 4;
        return QApplication::exec();
    }
    if (kind == "floor") {
        QString background;
        const QJsonArray texts = read_shown_texts(where, &background);
        if (texts.isEmpty()) return 5;
        std::unique_ptr<QWidget> floor(make_floor_window(texts, background));
        floor->show();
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

// --write-texts: the texts of the analyzer's first frame go to `path` (see floor_window.h).
// Also checks that the window's font code, asked as the file records each font, makes the very
// font the window shows, and says how many it does.
int write_texts(const QString& program_dir, const QString& path) {
    const OffscreenApplication application;
    if (QDir(program_dir) != QDir(QStringLiteral(QOR_PROGRAM_DIR)))
        qputenv("QOR_RECORDED_MANIFEST",
                QByteArray::fromStdString(manifest_carried_by(program_dir.toStdString())));
    std::optional<BuildLoader> loader;
    std::optional<Launcher> launcher;
    int code = 1;
    FirstFrame watch(true, [&] {
        QWidget* root = launcher->root();
        if (root != nullptr && write_shown_texts(root, path)) {
            const QJsonArray texts = read_shown_texts(path, nullptr);
            std::printf("%s: %lld texts of the first frame, %d in fonts re-made exactly\n",
                        qPrintable(path), static_cast<long long>(texts.size()),
                        fonts_remade_exactly(texts));
            code = 0;
        }
        QCoreApplication::exit(code);
    });
    if (!start_analyzer(program_dir, launcher, loader)) return 4;
    QApplication::exec();
    return code;
}

// Runs this program with `arguments` and waits for it; true when it ended with 0.
bool run_self(const std::vector<std::string>& arguments) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv{const_cast<char*>("launcher_offscreen_bench")};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Sample {
    double ms = 0;
    double rss_kb = 0;
};

// Starts this program as a child of `kind`; the time from the start to its first frame.
// `manifest`, when not empty, is the record the analyzer's builds are checked against.
bool run(const std::string& kind, const std::string& program_dir, const std::string& manifest,
         Sample& sample) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        const std::string fd = std::to_string(pipe_fds[1]);
        fcntl(pipe_fds[1], F_SETFD, 0);
        if (manifest.empty()) {
            unsetenv("QOR_RECORDED_MANIFEST");
        } else {
            setenv("QOR_RECORDED_MANIFEST", manifest.c_str(), 1);
        }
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
    std::string texts_file;
    std::string manifest_dir;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::atoi(argv[i] + 7);
        if (std::strncmp(argv[i], "--program-dir=", 14) == 0) program_dir = argv[i] + 14;
        if (std::strncmp(argv[i], "--before-dir=", 13) == 0) before_dir = argv[i] + 13;
        if (std::strncmp(argv[i], "--write-texts=", 14) == 0) texts_file = argv[i] + 14;
        if (std::strncmp(argv[i], "--print-manifest=", 17) == 0) manifest_dir = argv[i] + 17;
    }
    if (!manifest_dir.empty()) {
        const std::string manifest = manifest_carried_by(manifest_dir);
        std::fputs(manifest.c_str(), stdout);
        return manifest.empty() ? 1 : 0;
    }
    if (!texts_file.empty())
        return write_texts(QString::fromStdString(program_dir), QString::fromStdString(texts_file));
    // A private runtime and temporary folder: each start writes its icon file there.
    char folder[] = "/tmp/launcher_offscreen_bench.XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("TMPDIR", folder, 1);
    struct Kind {
        const char* kind;
        std::string dir;
        std::string manifest = {};  // of another build's folder
    };
    // The floor draws the texts of this build's first frame.
    const std::string floor_texts = std::string(folder) + "/texts.json";
    if (!run_self({"--write-texts=" + floor_texts, "--program-dir=" + program_dir})) {
        std::fprintf(stderr, "could not take the texts of the analyzer's first frame\n");
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::vector<Kind> kinds{{"bare", program_dir}, {"floor", floor_texts}, {"main", program_dir}};
    if (!before_dir.empty()) kinds.push_back({"main", before_dir, manifest_carried_by(before_dir)});
    std::vector<std::vector<double>> ms(kinds.size()), rss(kinds.size());
    Sample warm;
    for (const Kind& k : kinds) run(k.kind, k.dir, k.manifest, warm);  // loads the libraries' pages
    print_load("before the runs");
    for (int i = 0; i < runs; ++i) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            Sample sample;
            if (!run(kinds[k].kind, kinds[k].dir, kinds[k].manifest, sample)) {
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
    std::printf("%-32s %9s %9s %9s | %6s %6s %6s %8s\n", "figure (medians; main/floor)", "main",
                "floor", "bare Qt", "min", "median", "max", "target");
    row("start to first results, ms", ms[2], ms[1], ms[0], "<= 1.15");
    row("peak RSS at that frame, kB", rss[2], rss[1], rss[0], "-");
    std::printf("%-32s %9s %9s %9s | %6s %6s %6s\n", "(main/bare Qt)", "main", "bare Qt", "floor",
                "min", "median", "max");
    row("start to first results, ms", ms[2], ms[0], ms[1], "-");
    if (!before_dir.empty()) {
        row("before: start to first results", ms[3], ms[1], ms[0], "<= 1.15");
        row("before: peak RSS, kB", rss[3], rss[1], rss[0], "-");
        std::printf("%-32s %9s %9s %9s | %6s %6s %6s\n", "", "main", "before", "", "min", "median",
                    "max");
        row("start: this / before", ms[2], ms[3], ms[1], "-");
    }
    std::filesystem::remove_all(folder);
    return 0;
}
