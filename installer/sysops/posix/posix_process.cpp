#include "installer/sysops/posix/posix_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace varnel::posix {
namespace {

std::optional<pid_t> spawn(const std::vector<std::string>& argv) {
    if (argv.empty()) return std::nullopt;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return std::nullopt;
    return pid;
}

// Reaps the child; its exit code or nullopt when it did not exit normally.
std::optional<int> reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return std::nullopt;
}

}  // namespace

bool spawn_detached(const std::vector<std::string>& argv) {
    const auto pid = spawn(argv);
    if (!pid) return false;
    // Reap it in the background so that it does not stay a zombie while we run.
    std::thread([p = *pid] { (void)reap(p); }).detach();
    return true;
}

std::optional<int> run_and_wait(const std::vector<std::string>& argv,
                                std::chrono::milliseconds timeout) {
    const auto pid = spawn(argv);
    if (!pid) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(*pid, &status, WNOHANG);
        if (r == *pid) {
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            return std::nullopt;
        }
        if (r < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(*pid, SIGKILL);
            (void)reap(*pid);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::optional<std::vector<int>> find_processes_of_program(const std::string& program_path) {
    // The program file itself, never what a link standing there points at.
    struct stat program {};
    if (::lstat(program_path.c_str(), &program) != 0 || !S_ISREG(program.st_mode))
        return std::vector<int>{};
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return std::nullopt;
    const pid_t self = ::getpid();
    std::vector<int> found;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const int pid = std::stoi(name);
        if (pid == self) continue;
        // /proc/PID/exe leads to the running image, also when its path was replaced since.
        struct stat image {};
        if (::stat(("/proc/" + name + "/exe").c_str(), &image) != 0) continue;
        if (image.st_dev == program.st_dev && image.st_ino == program.st_ino) found.push_back(pid);
    }
    ::closedir(proc);
    return found;
}

bool kill_processes_of_program(const std::string& program_path) {
    const auto pids = find_processes_of_program(program_path);
    if (!pids) return false;
    for (int pid : *pids) ::kill(pid, SIGKILL);
    return true;
}

}  // namespace varnel::posix
