// Start-up, memory and language-switch figures of the analyzer program `main` beside a bare Qt
// window program, both run under the same X server (normally a private Xvfb, see run.sh).
//
//   start to first results: from starting the process to the first frame in which the results
//             panel is painted (a probe pixel inside the verdict block takes the colour it has
//             in the settled window); for the bare windows, their first painted frame. The map
//             of the window (about when Qt starts painting) is a second figure.
//   peak RSS: VmHWM of the process half a second after its window appeared;
//   switch:   from a click on the "English"/"Русский" label (sent to the window as X events) to
//             the first painted frame of the new main window (and to its map).
//
// The programs run in turns (bare, text, main[, before], bare, ...), so that all see the same
// machine load; each ratio is taken within one turn and reported as min, median and max. The
// target holds `main` against the baseline with text TEXT (run.sh gives the floor window, which
// draws the texts of the analyzer's first frame as plain labels in the same fonts); the bare
// window, which draws no text, is shown beside it. With BEFORE (another build's `main`) that
// program runs in every turn too, for a before/after under the same load. The machine's load
// average is printed before and after the runs.
//
// Usage: launcher_startup_bench MAIN BARE TEXT [runs] [BEFORE]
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

// The colour of one pixel of `window` (0xRRGGBB), or none when it cannot be read (a window
// that is gone).
std::optional<unsigned long> pixel_at(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    const unsigned long value = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return value;
}

// Polls the probe pixel until it shows `colour`; false after `timeout_ms`. A window is not
// cleared when it is mapped, so before the program's first frame the probe shows black (the
// root) there: the probe colours are never black.
bool wait_for_colour(Display* display, Window window, int x, int y, unsigned long colour,
                     int timeout_ms) {
    const auto start = Clock::now();
    while (ms_since(start) < timeout_ms) {
        if (pixel_at(display, window, x, y) == colour) return true;
        usleep(300);
    }
    return false;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Program {
    std::string path;
    int probe_x, probe_y;
    unsigned long colour = 0;  // of the probe in the settled window, found by calibrate()
};

struct Figures {
    std::vector<double> map_ms;
    std::vector<double> paint_ms;
    std::vector<double> cpu_ms;
    std::vector<double> peak_rss_kb;
    std::vector<double> switch_map_ms;
    std::vector<double> switch_paint_ms;
};

// The probe's colour once the program's window has settled.
bool calibrate(Display* display, Program& program) {
    drain(display);
    const pid_t pid = start_program(program.path);
    unsigned long colour = 0;
    if (const std::optional<Window> window = wait_for_map(display, 10000)) {
        usleep(1500 * 1000);
        colour = pixel_at(display, *window, program.probe_x, program.probe_y).value_or(0);
    }
    stop_program(pid);
    program.colour = colour;
    return colour != 0;
}

// One run of `program`; when `switches` > 0, also clicks the language labels that many times.
bool run_once(Display* display, const Program& program, int switches, Figures& figures) {
    drain(display);
    const auto start = Clock::now();
    const pid_t pid = start_program(program.path);
    std::optional<Window> window = wait_for_map(display, 10000);
    if (!window) {
        stop_program(pid);
        return false;
    }
    const double mapped = ms_since(start);
    if (!wait_for_colour(display, *window, program.probe_x, program.probe_y, program.colour,
                         10000)) {
        stop_program(pid);
        return false;
    }
    figures.paint_ms.push_back(ms_since(start));
    figures.map_ms.push_back(mapped);
    figures.cpu_ms.push_back(cpu_ms(pid));
    usleep(500 * 1000);
    figures.peak_rss_kb.push_back(double(peak_rss_kb(pid)));

    for (int i = 0; i < switches; ++i) {
        const int x = i % 2 == 0 ? 1107 : 1020;  // "🇬🇧 English", then "🇷🇺 Русский"
        drain(display);
        const auto click = Clock::now();
        send_click(display, *window, x, 28);
        window = wait_for_map(display, 10000);
        if (!window) break;
        const double switch_mapped = ms_since(click);
        if (!wait_for_colour(display, *window, program.probe_x, program.probe_y, program.colour,
                             10000))
            break;
        figures.switch_paint_ms.push_back(ms_since(click));
        figures.switch_map_ms.push_back(switch_mapped);
        usleep(200 * 1000);
    }
    stop_program(pid);
    return true;
}

// min, median and max of a / b, pair by pair; a run that failed leaves its turn out.
void ratio_row(const char* name, const std::vector<double>& a, const std::vector<double>& b,
               const std::vector<double>& bare, const char* target) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) ratios.push_back(a[i] / b[i]);
    if (ratios.empty()) return;
    std::printf("%-36s %8.1f %8.1f %8.1f | %6.2f %6.2f %6.2f %8s\n", name, median(a), median(b),
                median(bare), *std::min_element(ratios.begin(), ratios.end()), median(ratios),
                *std::max_element(ratios.begin(), ratios.end()), target);
}

void print_load(const char* when) {
    std::ifstream loadavg("/proc/loadavg");
    std::string line;
    std::getline(loadavg, line);
    std::printf("load average %s: %s\n", when, line.c_str());
}

void spread_row(const char* name, const std::vector<double>& values, const char* target) {
    if (values.empty()) return;
    std::printf("%-36s %8.1f %8s %8s | %6.1f %6.1f %6.1f %8s\n", name, median(values), "-", "-",
                *std::min_element(values.begin(), values.end()), median(values),
                *std::max_element(values.begin(), values.end()), target);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s MAIN BARE TEXT [runs] [BEFORE]\n", argv[0]);
        return 2;
    }
    // Probes: inside the verdict block of the main window (green for the start values, in both
    // languages, away from its text, and so in the floor window); the middle of the bare window.
    Program main_program{argv[1], 1050, 400};
    Program bare_program{argv[2], 580, 380};
    Program text_program{argv[3], 1050, 400};
    const int runs = argc > 4 ? std::atoi(argv[4]) : 10;
    std::optional<Program> before_program;
    if (argc > 5) before_program = Program{argv[5], 1050, 400};

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    std::vector<Program*> programs{&main_program, &bare_program, &text_program};
    if (before_program) programs.push_back(&*before_program);
    for (Program* program : programs) {
        if (!calibrate(display, *program)) {
            std::fprintf(stderr, "%s: no window, or a black probe pixel\n", program->path.c_str());
            return 1;
        }
    }

    print_load("before the runs");
    Figures bare, text, analyzer, before;
    for (int i = 0; i < runs; ++i) {  // interleaved, so all see the same machine load
        if (!run_once(display, bare_program, 0, bare)) std::fprintf(stderr, "bare run failed\n");
        if (!run_once(display, text_program, 0, text)) std::fprintf(stderr, "text run failed\n");
        if (!run_once(display, main_program, 4, analyzer)) {
            std::fprintf(stderr, "main run failed\n");
        }
        if (before_program && !run_once(display, *before_program, 4, before)) {
            std::fprintf(stderr, "before run failed\n");
        }
    }
    XCloseDisplay(display);
    print_load("after the runs");

    std::printf("runs: %d (each program, interleaved), switches measured: %zu\n", runs,
                analyzer.switch_paint_ms.size());
    std::printf("%-36s %8s %8s %8s | %6s %6s %6s %8s\n", "figure (medians; ratio to floor)", "main",
                "floor", "bare Qt", "min", "median", "max", "target");
    ratio_row("start to first results painted, ms", analyzer.paint_ms, text.paint_ms, bare.paint_ms,
              "<= 1.15");
    ratio_row("start to window map, ms", analyzer.map_ms, text.map_ms, bare.map_ms, "-");
    ratio_row("CPU time to first results, ms", analyzer.cpu_ms, text.cpu_ms, bare.cpu_ms, "-");
    ratio_row("peak RSS, kB", analyzer.peak_rss_kb, text.peak_rss_kb, bare.peak_rss_kb, "<= 1.25");
    if (before_program) {
        ratio_row("before: start to results painted", before.paint_ms, text.paint_ms, bare.paint_ms,
                  "<= 1.15");
        ratio_row("before: CPU time to first results", before.cpu_ms, text.cpu_ms, bare.cpu_ms,
                  "-");
        ratio_row("before: peak RSS, kB", before.peak_rss_kb, text.peak_rss_kb, bare.peak_rss_kb,
                  "<= 1.25");
    }
    std::printf("%-36s %8s %8s %8s | %6s %6s %6s\n", "", "", "", "", "min", "median", "max");
    ratio_row("main against bare Qt: start to paint", analyzer.paint_ms, bare.paint_ms,
              text.paint_ms, "-");
    spread_row("language switch, click to paint, ms", analyzer.switch_paint_ms, "<= 100");
    spread_row("language switch, click to map, ms", analyzer.switch_map_ms, "-");
    if (before_program)
        spread_row("before: switch, click to paint, ms", before.switch_paint_ms, "<= 100");
    return 0;
}
