// Child processes and process ending on POSIX, without a shell.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace varnel::posix {

// Starts argv[0] (looked up in PATH) with the arguments, standard output and error thrown
// away, and does not wait. False when it could not be started (e.g. the program is missing).
bool spawn_detached(const std::vector<std::string>& argv);

// Starts argv[0] like spawn_detached and waits at most `timeout`; on time-out the child is
// killed. The exit code, or nullopt when it could not start, timed out or was signalled.
std::optional<int> run_and_wait(const std::vector<std::string>& argv,
                                std::chrono::milliseconds timeout);

// The ids of the running processes whose program file is the regular file at
// `program_path` (the same device and inode as /proc/PID/exe), not the calling process. Empty
// when no regular file stands there (a link is not followed); nullopt when /proc cannot be read.
std::optional<std::vector<int>> find_processes_of_program(const std::string& program_path);

// SIGKILL to every process that find_processes_of_program lists. False when /proc could not
// be read.
bool kill_processes_of_program(const std::string& program_path);

}  // namespace varnel::posix
