// Start-up, memory and language-switch figures of the analyzer program `main` beside a bare Qt
// window program, both run under the same X server (normally a private Xvfb, see run.sh).
//
//   start-up: from starting the process to the map of its first window (the main window is
//             shown only once its first results are in place);
//   peak RSS: VmHWM of the process half a second after its window appeared;
//   switch:   from a click on the "English"/"Русский" label (sent to the window as X events) to
//             the map of the new main window.
//
// A bare window draws no text; a second baseline with one label shows how much of the start is
// the font system's first use, which any window with text pays.
//
// Usage: launcher_startup_bench MAIN BARE TEXT [runs]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

pid_t start_program(const std::string& path) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void stop_program(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

long peak_rss_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// CPU time (user + system) the process has used so far, in ms (clock-tick resolution).
double cpu_ms(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end_of_name = content.rfind(')');
    if (end_of_name == std::string::npos) return -1;
    std::istringstream fields(content.substr(end_of_name + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {  // field 3 is the state
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) {
            stime = std::atol(field.c_str());
            break;
        }
    }
    return 1000.0 * double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Waits for the next top-level window to be mapped; its id, or none after `timeout_ms`.
std::optional<Window> wait_for_map(Display* display, int timeout_ms) {
    const auto start = Clock::now();
    while (ms_since(start) < timeout_ms) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display)) {
                return event.xmap.window;
            }
        }
        usleep(200);
    }
    return std::nullopt;
}

void drain(Display* display) {
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

// A left click at (x, y) inside `window`, sent straight to it: press, then release.
void send_click(Display* display, Window window, int x, int y) {
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(display);
        event.xbutton.subwindow = None;
        event.xbutton.time = CurrentTime;
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.x_root = x;  // no window manager: the window sits at the screen's origin
        event.xbutton.y_root = y;
        event.xbutton.button = Button1;
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.same_screen = True;
        XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                   &event);
    }
    XFlush(display);
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Figures {
    std::vector<double> startup_ms;
    std::vector<double> startup_cpu_ms;
    std::vector<double> peak_rss_kb;
    std::vector<double> switch_ms;
};

// One run of `program`; when `switches` > 0, also clicks the language labels that many times.
bool run_once(Display* display, const std::string& program, int switches, Figures& figures) {
    drain(display);
    const auto start = Clock::now();
    const pid_t pid = start_program(program);
    std::optional<Window> window = wait_for_map(display, 10000);
    if (!window) {
        stop_program(pid);
        return false;
    }
    figures.startup_ms.push_back(ms_since(start));
    figures.startup_cpu_ms.push_back(cpu_ms(pid));
    usleep(500 * 1000);
    figures.peak_rss_kb.push_back(double(peak_rss_kb(pid)));

    for (int i = 0; i < switches; ++i) {
        const int x = i % 2 == 0 ? 1107 : 1020;  // "🇬🇧 English", then "🇷🇺 Русский"
        drain(display);
        const auto click = Clock::now();
        send_click(display, *window, x, 28);
        window = wait_for_map(display, 10000);
        if (!window) break;
        figures.switch_ms.push_back(ms_since(click));
        usleep(200 * 1000);
    }
    stop_program(pid);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s MAIN BARE TEXT [runs]\n", argv[0]);
        return 2;
    }
    const std::string main_program = argv[1];
    const std::string bare_program = argv[2];
    const std::string text_program = argv[3];
    const int runs = argc > 4 ? std::atoi(argv[4]) : 10;

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    Figures bare, text, analyzer;
    for (int i = 0; i < runs; ++i) {  // interleaved, so all see the same machine load
        if (!run_once(display, bare_program, 0, bare)) std::fprintf(stderr, "bare run failed\n");
        if (!run_once(display, text_program, 0, text)) std::fprintf(stderr, "text run failed\n");
        if (!run_once(display, main_program, 4, analyzer)) {
            std::fprintf(stderr, "main run failed\n");
        }
    }
    XCloseDisplay(display);

    std::printf("runs: %d (each program), switches measured: %zu\n", runs,
                analyzer.switch_ms.size());
    std::printf("%-30s %12s %12s %8s %8s %14s\n", "figure (median)", "main", "bare Qt", "ratio",
                "target", "Qt with text");
    auto row = [](const char* name, const std::vector<double>& main_values,
                  const std::vector<double>& bare_values, const std::vector<double>& text_values,
                  const char* target) {
        const double main_value = median(main_values);
        const double bare_value = median(bare_values);
        std::printf("%-30s %12.1f %12.1f %8.2f %8s %14.1f\n", name, main_value, bare_value,
                    main_value / bare_value, target, median(text_values));
    };
    row("start to first results, ms", analyzer.startup_ms, bare.startup_ms, text.startup_ms,
        "<= 1.5");
    row("CPU time to first results, ms", analyzer.startup_cpu_ms, bare.startup_cpu_ms,
        text.startup_cpu_ms, "-");
    row("peak RSS, kB", analyzer.peak_rss_kb, bare.peak_rss_kb, text.peak_rss_kb, "<= 1.3");
    std::printf("%-30s %12.1f %12s %8s %8s\n", "language switch, ms", median(analyzer.switch_ms),
                "-", "-", "<= 100");
    if (!analyzer.switch_ms.empty()) {
        std::printf("language switch, ms: min %.1f, max %.1f\n",
                    *std::min_element(analyzer.switch_ms.begin(), analyzer.switch_ms.end()),
                    *std::max_element(analyzer.switch_ms.begin(), analyzer.switch_ms.end()));
    }
    return 0;
}
