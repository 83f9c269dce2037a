// The installation worker's copies against `cp` on the same data, in paired, interleaved runs:
// each round copies once with `cp` and once with the worker's copy (the order alternating
// between rounds), each into a fresh target folder, with `sync` before every timed copy so
// that neither pays for the other's write-back. Both read from the page cache (one untimed
// copy of each warms it).
//
//   installer_copy_bench [--rounds=N] [--payload=DIR] [--large-mb=M] [--only=NAME]
//
// Cases: the payload (DIR, by default the analyzer program's folder), 5,000 small files,
// and one large file copied by the folder copy and by the one-file copy (`cp FILE`). For each
// case the ratio cp time / our time is printed as min, median and max over the rounds: above
// 1 means faster than cp. Data live below TMPDIR and are removed at the end.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

void run_cp(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>("cp")};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start cp");
    int status = 0;
    waitpid(pid, &status, 0);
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

double timed(const std::function<void()>& work) {
    ::sync();
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Case {
    std::string name;
    std::int64_t bytes;
    // Copies into `target` (which does not exist yet).
    std::function<void(const fs::path& target)> ours;
    std::function<void(const fs::path& target)> cp;
};

void run_case(const Case& c, const fs::path& scratch, int rounds) {
    std::vector<double> ours_ms, cp_ms, ratios;
    auto fresh = [&scratch](const char* name) {
        const fs::path target = scratch / name;
        fs::remove_all(target);
        return target;
    };
    c.ours(fresh("warm-ours"));
    c.cp(fresh("warm-cp"));
    fs::remove_all(scratch / "warm-ours");
    fs::remove_all(scratch / "warm-cp");
    for (int round = 0; round < rounds; ++round) {
        const fs::path a = fresh("ours"), b = fresh("cp");
        double ours = 0, theirs = 0;
        if (round % 2 == 0) {
            ours = timed([&] { c.ours(a); });
            theirs = timed([&] { c.cp(b); });
        } else {
            theirs = timed([&] { c.cp(b); });
            ours = timed([&] { c.ours(a); });
        }
        ours_ms.push_back(ours);
        cp_ms.push_back(theirs);
        ratios.push_back(theirs / ours);
        fs::remove_all(a);
        fs::remove_all(b);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t mid = v.size() / 2;
        return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
    };
    std::printf("%-34s %10.1f %10.1f %8.2f %8.2f %8.2f %9.0f\n", c.name.c_str(), median(ours_ms),
                median(cp_ms), *std::min_element(ratios.begin(), ratios.end()), median(ratios),
                *std::max_element(ratios.begin(), ratios.end()),
                static_cast<double>(c.bytes) / 1e6 / (median(ours_ms) / 1e3));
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
    const int rounds = std::stoi(option(argc, argv, "rounds", "11"));
    const fs::path payload = option(argc, argv, "payload", QOR_PROGRAM_DIR);
    const std::size_t large_mb = std::stoul(option(argc, argv, "large-mb", "500"));
    const std::string only = option(argc, argv, "only", "");

    const char* tmp = std::getenv("TMPDIR");
    const fs::path base =
        fs::path(tmp && *tmp ? tmp : "/tmp") / ("installer_copy_bench." + std::to_string(getpid()));
    fs::remove_all(base);
    const fs::path data = base / "data", scratch = base / "scratch";
    fs::create_directories(scratch);

    CountingSink sink;
    const std::unique_ptr<varnel::Platform> platform = varnel::make_native_platform();
    auto tree_case = [&sink, &platform](std::string name, const fs::path& src) {
        return Case{std::move(name), folder_bytes(src),
                    [src, &sink, &platform](const fs::path& target) {
                        varnel::copytree_animated(*platform, src.string(), target.string(), 50, 70,
                                                  sink);
                    },
                    [src](const fs::path& target) {
                        run_cp({"-r", src.string(), target.string()});
                    }};
    };

    std::vector<Case> cases;
    if (fs::is_directory(payload)) {
        cases.push_back(tree_case("payload folder (cp -r)", payload));
    } else {
        std::fprintf(stderr, "no payload folder at %s: that case is left out\n", payload.c_str());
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
                         }});

    std::printf("rounds: %d, each an interleaved pair; ratio = cp time / our time\n", rounds);
    std::printf("%-34s %10s %10s %8s %8s %8s %9s\n", "case", "ours ms", "cp ms", "min", "median",
                "max", "ours MB/s");
    for (const Case& c : cases) {
        if (!only.empty() && c.name.find(only) == std::string::npos) continue;
        run_case(c, scratch, rounds);
    }
    fs::remove_all(base);
    return 0;
}
