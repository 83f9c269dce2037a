// The installation worker's copies against `cp` on the same data, in interleaved runs: each
// round copies once with the worker's copy, once with `cp` and once with `cp` from an empty
// source of the same kind (an empty folder, an empty file), the order turning between rounds,
// each into a fresh target, with `sync` before every timed run so that none pays for
// another's write-back. All read from the page cache (one untimed copy of each warms it).
//
// The worker copies inside the installer's process, while `cp` is a process of its own: its
// start, loading and exit (the empty run) is taken off its time within the same round, so that
// both sides are timed for their copy alone.
//
//   installer_copy_bench [--rounds=N] [--payload=DIR] [--large-mb=M] [--only=NAME]
//
// Cases: the payload (by default the one the installer carries: the program folder of the build,
// which holds the program files exactly as shipped; DIR instead, when given), 5,000 small files,
// and one large file copied by the folder copy and by the one-file copy (`cp FILE`). For each case
// the ratio cp copy time / our time is printed as min, median and max over the rounds: above 1
// means faster than cp. Data live below TMPDIR and are removed at the end.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "installer/ui/animated_copy.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class CountingSink : public varnel::CopyProgressSink {
  public:
    int posts = 0;
    void progress(int) override { ++posts; }
    void file(int, const std::string&) override { ++posts; }
};

double cpu_ms(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// CPU time (user and system) of the last cp process, as its parent learns it.
double last_cp_cpu_ms = 0;

void run_cp(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>("cp")};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start cp");
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    last_cp_cpu_ms = cpu_ms(usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("cp failed");
}

std::int64_t folder_bytes(const fs::path& dir) {
    std::int64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) total += static_cast<std::int64_t>(entry.file_size());
    return total;
}

void write_file(const fs::path& path, std::size_t size, unsigned seed) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 131 + seed) & 0xff);
    std::ofstream(path, std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
}

// 5,000 files of 100 B to 8 KiB in 50 folders of 100, like an unpacked program with data.
void make_small_files(const fs::path& root) {
    for (int dir = 0; dir < 50; ++dir) {
        const fs::path folder = root / ("d" + std::to_string(dir));
        fs::create_directories(folder);
        for (int file = 0; file < 100; ++file) {
            const unsigned n = static_cast<unsigned>(dir * 100 + file);
            write_file(folder / ("f" + std::to_string(file) + ".dat"), 100 + (n * 797) % 8092, n);
        }
    }
}

void make_large_file(const fs::path& path, std::size_t megabytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    std::string block(1 << 20, '\0');
    for (std::size_t mb = 0; mb < megabytes; ++mb) {
        for (std::size_t i = 0; i < block.size(); i += 64) block[i] = static_cast<char>(mb + i);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
}

// Wall-clock and CPU time of one run. Our copy runs on this thread; cp's CPU time is its
// process's own.
struct Timing {
    double wall_ms = 0;
    double cpu_ms = 0;
};

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

Timing timed(const std::function<void()>& work, bool in_cp) {
    ::sync();
    const double cpu_before = thread_cpu_ms();
    const auto start = Clock::now();
    work();
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return {wall, in_cp ? last_cp_cpu_ms : thread_cpu_ms() - cpu_before};
}

struct Case {
    std::string name;
    std::int64_t bytes;
    // Copies into `target` (which does not exist yet).
    std::function<void(const fs::path& target)> ours;
    std::function<void(const fs::path& target)> cp;
    // `cp` as above from an empty source of the same kind: its process alone.
    std::function<void(const fs::path& target)> cp_empty;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

struct Rounds {
    std::vector<Timing> ours, cp, cp_empty;
};

// One round: the three runs, starting with the one `round` picks, each into a fresh target.
void run_round(const Case& c, const fs::path& scratch, int round, Rounds& out) {
    const fs::path targets[] = {scratch / "ours", scratch / "cp", scratch / "cp-empty"};
    for (const fs::path& target : targets) fs::remove_all(target);
    Timing ms[3] = {};
    for (int step = 0; step < 3; ++step) {
        const int which = (round + step) % 3;
        const fs::path& target = targets[which];
        if (which == 0) ms[0] = timed([&] { c.ours(target); }, false);
        if (which == 1) ms[1] = timed([&] { c.cp(target); }, true);
        if (which == 2) ms[2] = timed([&] { c.cp_empty(target); }, true);
    }
    out.ours.push_back(ms[0]);
    out.cp.push_back(ms[1]);
    out.cp_empty.push_back(ms[2]);
    for (const fs::path& target : targets) fs::remove_all(target);
}

void run_case(const Case& c, const fs::path& scratch, int rounds) {
    c.ours(scratch / "warm-ours");
    c.cp(scratch / "warm-cp");
    c.cp_empty(scratch / "warm-cp-empty");
    for (const char* warm : {"warm-ours", "warm-cp", "warm-cp-empty"})
        fs::remove_all(scratch / warm);
    Rounds times;
    for (int round = 0; round < rounds; ++round) run_round(c, scratch, round, times);

    // cp's copy alone, round by round: its run less its empty run of the same round, in
    // wall-clock time and in CPU time.
    std::vector<double> ours_wall, cp_wall, empty_wall, copy_wall, ratios;
    std::vector<double> ours_cpu, copy_cpu, cpu_ratios;
    for (std::size_t i = 0; i < times.ours.size(); ++i) {
        ours_wall.push_back(times.ours[i].wall_ms);
        cp_wall.push_back(times.cp[i].wall_ms);
        empty_wall.push_back(times.cp_empty[i].wall_ms);
        copy_wall.push_back(times.cp[i].wall_ms - times.cp_empty[i].wall_ms);
        ratios.push_back(copy_wall.back() / times.ours[i].wall_ms);
        ours_cpu.push_back(times.ours[i].cpu_ms);
        copy_cpu.push_back(times.cp[i].cpu_ms - times.cp_empty[i].cpu_ms);
        cpu_ratios.push_back(copy_cpu.back() / std::max(times.ours[i].cpu_ms, 1e-3));
    }
    std::printf("%-34s %8.2f %8.2f %8.2f %8.2f | %6.2f %6.2f %6.2f | %7.2f %7.2f %6.2f %8.0f\n",
                c.name.c_str(), median(ours_wall), median(cp_wall), median(empty_wall),
                median(copy_wall), *std::min_element(ratios.begin(), ratios.end()), median(ratios),
                *std::max_element(ratios.begin(), ratios.end()), median(ours_cpu), median(copy_cpu),
                median(cpu_ratios), static_cast<double>(c.bytes) / 1e6 / (median(ours_wall) / 1e3));
    std::fflush(stdout);
}

std::string option(int argc, char** argv, const char* name, std::string fallback) {
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
            return argv[i] + prefix.size();
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = std::stoi(option(argc, argv, "rounds", "21"));
    const std::string payload_option = option(argc, argv, "payload", "");
    const fs::path payload =
        payload_option.empty() ? fs::path(QOR_PROGRAM_DIR) : fs::path(payload_option);
    const std::size_t large_mb = std::stoul(option(argc, argv, "large-mb", "500"));
    const std::string only = option(argc, argv, "only", "");

    const char* tmp = std::getenv("TMPDIR");
    const fs::path base =
        fs::path(tmp && *tmp ? tmp : "/tmp") / ("installer_copy_bench." + std::to_string(getpid()));
    fs::remove_all(base);
    const fs::path data = base / "data", scratch = base / "scratch";
    fs::create_directories(scratch);
    fs::create_directories(data / "empty-folder");
    std::ofstream(data / "empty-file").close();

    CountingSink sink;
    const std::unique_ptr<varnel::Platform> platform = varnel::make_native_platform();
    const fs::path empty_folder = data / "empty-folder", empty_file = data / "empty-file";
    auto tree_case = [&sink, &platform, empty_folder](std::string name, const fs::path& src) {
        return Case{std::move(name), folder_bytes(src),
                    [src, &sink, &platform](const fs::path& target) {
                        varnel::copytree_animated(*platform, src.string(), target.string(), 50, 70,
                                                  sink);
                    },
                    [src](const fs::path& target) {
                        run_cp({"-r", src.string(), target.string()});
                    },
                    [empty_folder](const fs::path& target) {
                        run_cp({"-r", empty_folder.string(), target.string()});
                    }};
    };

    std::vector<Case> cases;
    if (fs::is_directory(payload)) {
        cases.push_back(
            tree_case(payload_option.empty() ? "carried payload (cp -r)" : "payload folder (cp -r)",
                      payload));
        std::printf("payload: %s, %.2f MB\n", payload.c_str(),
                    static_cast<double>(folder_bytes(payload)) / 1e6);
    } else {
        std::fprintf(stderr, "no payload folder (%s): that case is left out\n", payload.c_str());
    }
    make_small_files(data / "small");
    cases.push_back(tree_case("5,000 small files (cp -r)", data / "small"));
    const fs::path large = data / "large" / "main.exe";
    make_large_file(large, large_mb);
    const std::string large_name = std::to_string(large_mb) + " MB";
    cases.push_back(tree_case("one " + large_name + " file, folder (cp -r)", data / "large"));
    cases.push_back(Case{"one " + large_name + " file, one-file (cp)",
                         static_cast<std::int64_t>(fs::file_size(large)),
                         [large, &sink, &platform](const fs::path& target) {
                             varnel::copy_file_animated(*platform, large.string(), target.string(),
                                                        50, 70, sink);
                         },
                         [large](const fs::path& target) {
                             run_cp({large.string(), target.string()});
                         },
                         [empty_file](const fs::path& target) {
                             run_cp({empty_file.string(), target.string()});
                         }});

    std::printf("rounds: %d, each ours, cp and cp of an empty source, interleaved\n", rounds);
    std::printf(
        "cp copy = cp - empty cp, per round; ratio = cp copy / ours (above 1: faster);\n"
        "wall-clock ms, then CPU ms (ours on its thread, cp's process less its empty run)\n");
    std::ifstream loadavg("/proc/loadavg");
    std::string load;
    std::getline(loadavg, load);
    std::printf("load average: %s\n", load.c_str());
    std::printf("%-34s %8s %8s %8s %8s | %6s %6s %6s | %7s %7s %6s %8s\n", "case (medians, ms)",
                "ours", "cp", "empty cp", "cp copy", "min", "median", "max", "ours", "cp copy",
                "ratio", "ours MB/s");
    for (const Case& c : cases) {
        if (!only.empty() && c.name.find(only) == std::string::npos) continue;
        run_case(c, scratch, rounds);
    }
    fs::remove_all(base);
    return 0;
}
