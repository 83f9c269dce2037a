// Elevation and ending running copies of the program.
#include <chrono>

#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "installer/sysops/windows_args.h"

namespace varnel {
namespace {
constexpr std::string_view kElevatedMarker = "--elevated";
constexpr std::chrono::milliseconds kPauseAfterKill{1500};
}  // namespace

bool is_admin() {
    try {
        return platform().is_user_admin();
    } catch (...) {
        return false;
    }
}

std::vector<std::string> elevation_arguments(const std::vector<std::string>& process_args) {
    std::vector<std::string> args;
    for (const std::string& arg : process_args) {
        if (arg != kElevatedMarker) args.push_back(arg);
    }
    args.emplace_back(kElevatedMarker);
    return args;
}

void run_as_admin_silent() {
    Platform& p = platform();
    ElevatedStart start;
    start.executable = p.executable_path();
    start.arguments = elevation_arguments(p.process_arguments());
    // The Windows parameter text is built from the arguments without the marker, which the
    // text appends itself.
    const std::vector<std::string> args_list(start.arguments.begin(), start.arguments.end() - 1);
    start.windows_parameters = elevation_parameters(args_list);
    // Whether the start succeeded, was refused or failed: this process ends either way.
    (void)p.start_elevated(start);
    p.exit_process(0);
}

void close_process(const std::string& proc_name) {
    try {
        Platform& p = platform();
        if (!p.kill_processes_by_image_name(proc_name)) return;  // nothing could be run
        p.sleep_for(kPauseAfterKill);
    } catch (...) {
        // Ending other processes is best effort; the copy retries cover what stays.
    }
}

}  // namespace varnel
