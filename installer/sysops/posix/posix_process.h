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

// Starts argv[0] like spawn_detached and waits until it has ended, however long. The exit
// code, or nullopt when it could not start or was signalled.
std::optional<int> run_until_exit(const std::vector<std::string>& argv);

// The ids of the running processes, not the calling one, whose program file is the regular
// file `name` in the folder `folder_fd` (the same device and inode as /proc/PID/exe) and which
// were started from that folder (the path the kernel keeps for the image lies in it). Empty
// when no regular file stands there (a link is not followed); nullopt when /proc cannot be
// read.
std::optional<std::vector<int>> processes_of_program(int folder_fd, const std::string& name);

// SIGKILL to each process that processes_of_program lists, through a pidfd opened before it
// is checked again, then waits up to 5 s for them to be gone. False when /proc could not be
// read.
bool end_processes_of_program(int folder_fd, const std::string& name);

}  // namespace varnel::posix
