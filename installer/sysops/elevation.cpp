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

bool start_elevated_copy(const std::vector<std::string>& process_args) {
    Platform& p = platform();
    ElevatedStart start;
    start.executable = p.executable_path();
    start.arguments = elevation_arguments(process_args);
    // The Windows parameter text is built from the arguments without the marker, which the
    // text appends itself.
    const std::vector<std::string> args_list(start.arguments.begin(), start.arguments.end() - 1);
    start.windows_parameters = elevation_parameters(args_list);
    return p.start_elevated(start);
}

void run_as_admin_silent() {
    Platform& p = platform();
    // Whether the start succeeded, was refused or failed: this process ends either way.
    (void)start_elevated_copy(p.process_arguments());
    p.exit_process(0);
}

void close_process(const std::string& program_path) {
    try {
        Platform& p = platform();
        if (!p.kill_processes_of_program(program_path)) return;  // nothing could be looked at
        p.sleep_for(kPauseAfterKill);
    } catch (...) {
        // Ending other processes is best effort; the copy retries cover what stays.
    }
}

bool elevation_available() {
    try {
        return platform().elevation_available();
    } catch (...) {
        return false;
    }
}

}  // namespace varnel
