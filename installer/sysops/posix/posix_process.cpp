#include "installer/sysops/posix/posix_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "installer/sysops/posix/unique_fd.h"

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

std::optional<int> run_until_exit(const std::vector<std::string>& argv) {
    const auto pid = spawn(argv);
    if (!pid) return std::nullopt;
    return reap(*pid);
}

namespace {

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether process `pid` runs the file `program` and was started from the folder `folder`:
// /proc/PID/exe is that file, and the path the process was started by (as the kernel keeps it)
// lies directly in that folder. A hard link of the file in another folder (a snapshot of the
// installation) runs the same file from elsewhere: not ours.
bool runs_from(pid_t pid, const struct stat& program, const struct stat& folder) {
    const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
    struct stat image {};
    if (::stat(exe.c_str(), &image) != 0 || !same_file(image, program)) return false;
    std::string path(4096, '\0');
    const ssize_t n = ::readlink(exe.c_str(), path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return false;
    path.resize(static_cast<std::size_t>(n));
    // The name it was started by is gone: it no longer runs from the file in our folder.
    if (path.ends_with(" (deleted)")) return false;
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    struct stat there {};
    return ::stat(parent.c_str(), &there) == 0 && same_file(there, folder);
}

// The regular file `name` in the folder `folder_fd`, and the folder itself; false when no
// regular file stands there (a link is not followed).
bool program_and_folder(int folder_fd, const std::string& name, struct stat& program,
                        struct stat& folder) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." &&
           ::fstatat(folder_fd, name.c_str(), &program, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(program.st_mode) && ::fstat(folder_fd, &folder) == 0;
}

// A descriptor of the process itself, not of its id: a signal through it never reaches a
// later process that was given the same id.
UniqueFd open_process(pid_t pid) {
    return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

}  // namespace

std::optional<std::vector<int>> processes_of_program(int folder_fd, const std::string& name) {
    struct stat program {};
    struct stat folder {};
    if (!program_and_folder(folder_fd, name, program, folder)) return std::vector<int>{};
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return std::nullopt;
    const pid_t self = ::getpid();
    std::vector<int> found;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string id = entry->d_name;
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(id));
        if (pid != self && runs_from(pid, program, folder)) found.push_back(pid);
    }
    ::closedir(proc);
    return found;
}

bool end_processes_of_program(int folder_fd, const std::string& name) {
    const auto pids = processes_of_program(folder_fd, name);
    if (!pids) return false;
    struct stat program {};
    struct stat folder {};
    std::vector<UniqueFd> ended;
    for (int pid : *pids) {
        // Held first, then checked again: the id cannot pass to another process between the
        // check and the signal.
        UniqueFd held = open_process(pid);
        if (!held.valid()) continue;
        if (!program_and_folder(folder_fd, name, program, folder) ||
            !runs_from(pid, program, folder))
            continue;
        if (::syscall(SYS_pidfd_send_signal, held.get(), SIGKILL, nullptr, 0) == 0)
            ended.push_back(std::move(held));
    }
    // Until they are gone, they still hold their files.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (const UniqueFd& process : ended) {
        pollfd gone{process.get(), POLLIN, 0};
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            const int r = ::poll(&gone, 1, static_cast<int>(left.count()));
            if (r != 0 && !(r < 0 && errno == EINTR)) break;
        }
    }
    return true;
}

}  // namespace varnel::posix
