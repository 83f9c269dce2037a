// The payload copy of the installation worker against `cp -r` of the same folder.
//   installer_copy_bench [--payload=DIR] [benchmark flags]
// DIR defaults to the analyzer program's folder (the shipped payload). Both copies read from
// the page cache (a warm-up copy runs first) and write into a fresh folder below TMPDIR,
// removed outside the timed part. Throughput is in bytes of payload per second of wall time
// (cp does its work in a child process, so CPU time of this process would flatter it).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "installer/ui/animated_copy.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

std::string payload_dir = QOR_PROGRAM_DIR;

class CountingSink : public varnel::CopyProgressSink {
  public:
    int posts = 0;
    void progress(int) override { ++posts; }
    void file(int, const std::string&) override { ++posts; }
};

std::int64_t folder_bytes(const fs::path& dir) {
    std::int64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) total += static_cast<std::int64_t>(entry.file_size());
    return total;
}

fs::path fresh_target() {
    const char* tmp = std::getenv("TMPDIR");
    fs::path base = fs::path(tmp && *tmp ? tmp : "/tmp") / "installer_copy_bench";
    fs::remove_all(base);
    fs::create_directories(base);
    return base / "target";
}

void run_cp(const fs::path& src, const fs::path& dst) {
    const std::string s = src.string(), d = dst.string();
    std::vector<char*> argv{const_cast<char*>("cp"), const_cast<char*>("-r"),
                            const_cast<char*>(s.c_str()), const_cast<char*>(d.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start cp");
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("cp failed");
}

void BM_CopytreeAnimated(benchmark::State& state) {
    const std::int64_t bytes = folder_bytes(payload_dir);
    CountingSink sink;
    fs::path target = fresh_target();
    varnel::copytree_animated(payload_dir, target.string(), 50, 70, sink);  // warm the cache
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        state.ResumeTiming();
        varnel::copytree_animated(payload_dir, target.string(), 50, 70, sink);
    }
    fs::remove_all(target.parent_path());
    state.SetBytesProcessed(bytes * state.iterations());
    state.counters["posts_per_copy"] =
        static_cast<double>(sink.posts) / static_cast<double>(state.iterations() + 1);
}

void BM_CpR(benchmark::State& state) {
    const std::int64_t bytes = folder_bytes(payload_dir);
    fs::path target = fresh_target();
    run_cp(payload_dir, target);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        state.ResumeTiming();
        run_cp(payload_dir, target);
    }
    fs::remove_all(target.parent_path());
    state.SetBytesProcessed(bytes * state.iterations());
}

BENCHMARK(BM_CopytreeAnimated)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_CpR)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--payload=", 10) == 0)
            payload_dir = argv[i] + 10;
        else
            rest.push_back(argv[i]);
    }
    int rest_argc = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_argc, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
