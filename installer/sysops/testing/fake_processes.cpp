// The fake's processes and environment: rights, arguments, elevation, ended programs,
// environment variables; every act is noted in `events`.
#include <stdexcept>

#include "installer/sysops/path_join.h"
#include "installer/sysops/testing/fake_platform.h"

namespace varnel::testing {

// Stands in for the platform's process, rights and environment calls. Each answer comes from a
// public field the caller sets beforehand, and some methods throw when a matching flag is set.
// Each side effect is logged twice: as a text line in `events`, which keeps the order across all
// calls, and as a typed entry in its own list.
FakePlatform::FakePlatform() = default;

bool FakePlatform::is_user_admin() {
    // The throw flag is checked first, so it wins over whatever `admin` holds.
    if (admin_throws) throw std::runtime_error("shell32 is not available");
    return admin;
}

std::vector<std::string> FakePlatform::process_arguments() {
    if (arguments_throw) throw std::runtime_error("cannot read the command line");
    return arguments;
}

bool FakePlatform::start_elevated(const ElevatedStart& start) {
    // This logs the same "elevate" line and fills the same `elevated_starts` list as run_elevated,
    // so `events` alone cannot tell the two calls apart.
    events.push_back("elevate " + start.executable);
    elevated_starts.push_back(start);
    return elevated_start_succeeds;
}

void FakePlatform::exit_process(int code) {
    events.push_back("exit " + std::to_string(code));
    exit_codes.push_back(code);
}

ElevatedRun FakePlatform::run_elevated(const ElevatedStart& start) {
    events.push_back("elevate " + start.executable);
    elevated_starts.push_back(start);
    return elevated_run;
}

bool FakePlatform::end_processes_of_program(FolderHandle& folder, const std::string& name) {
    // When the throw flag is set it is checked before `kill_can_run`. A refused kill logs nothing.
    if (kill_throws) throw std::runtime_error("the process list cannot be read");
    if (!kill_can_run) return false;
    // The path is built from the folder's path, the platform separator and the name. For example,
    // "/opt/app", "/" and "app" give "/opt/app/app".
    const std::string program_path = folder.path() + path_separator() + name;
    events.push_back("kill " + program_path);
    kills.push_back(program_path);
    return true;
}

bool FakePlatform::grant_users_full_control(const std::string& path,
                                            std::chrono::milliseconds timeout) {
    // The event is logged before the throw check, so a grant that throws still appears in `events`
    // but not in `grants`.
    events.push_back("grant " + path);
    if (grant_throws) throw std::runtime_error("icacls failed");
    grants.emplace_back(path, timeout);
    return grant_succeeds;
}

void FakePlatform::sleep_for(std::chrono::milliseconds duration) {
    events.push_back("sleep " + std::to_string(duration.count()));
    sleeps.push_back(duration);
}

std::optional<std::string> FakePlatform::get_env(const std::string& name) {
    const auto it = env.find(name);
    // An unset name gives nullopt, which is kept apart from a variable set to the empty string.
    if (it == env.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> FakePlatform::start_menu_programs_subpath() const {
    if (windows_style) return {"Microsoft", "Windows", "Start Menu", "Programs"};
    return {"applications"};
}

}  // namespace varnel::testing
