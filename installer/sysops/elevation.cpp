// Elevation and ending running copies of the program.
#include <chrono>

#include "installer/sysops/path_join.h"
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

namespace {

ElevatedStart elevated_start(const std::vector<std::string>& process_args) {
    ElevatedStart start;
    start.executable = platform().executable_path();
    start.arguments = elevation_arguments(process_args);
    // The Windows parameter text is built from the arguments without the marker, which the
    // text appends itself.
    const std::vector<std::string> args_list(start.arguments.begin(), start.arguments.end() - 1);
    start.windows_parameters = elevation_parameters(args_list);
    return start;
}

}  // namespace

bool start_elevated_copy(const std::vector<std::string>& process_args) {
    return platform().start_elevated(elevated_start(process_args));
}

void run_as_admin_silent() {
    Platform& p = platform();
    // Whether the start succeeded, was refused or failed: this process ends either way.
    (void)start_elevated_copy(p.process_arguments());
    p.exit_process(0);
}

void close_process(FolderHandle& folder, const std::string& name) {
    try {
        Platform& p = platform();
        if (!p.end_processes_of_program(folder, name)) return;  // nothing could be looked at
        p.sleep_for(kPauseAfterKill);
    } catch (...) {
        // Ending other processes is best effort; the copy retries cover what stays.
    }
}

void close_process(const std::string& program_path) {
    try {
        Platform& p = platform();
        const std::string folder_path = parent_folder(p, program_path);
        std::string error;
        // The folder is opened once, a link in its place not followed, and the processes are
        // ended through it.
        std::unique_ptr<FolderHandle> folder =
            folder_path.empty() ? nullptr : p.open_folder(folder_path, error);
        if (!folder) {
            // No folder there (a first installation), or no folder of ours: nothing runs from it.
            p.sleep_for(kPauseAfterKill);
            return;
        }
        close_process(*folder, program_path.substr(folder_path.size() + 1));
    } catch (...) {
        // As above.
    }
}

ElevatedRun run_elevated_copy(const std::vector<std::string>& process_args) {
    return platform().run_elevated(elevated_start(process_args));
}

bool elevation_available() {
    try {
        return platform().elevation_available();
    } catch (...) {
        return false;
    }
}

}  // namespace varnel
