// Starting a system tool directly (no command interpreter, no console window), its output
// thrown away, and waiting for it.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace varnel::win {

struct HiddenRun {
    bool started = false;   // the process could be created
    bool finished = false;  // it ended within the time-out (else it was ended by us)
    DWORD exit_code = 0;    // valid when finished
};

// Full path of a program in the Windows system folder (System32), so that a file of the
// same name in the current folder or on PATH is never started instead.
std::wstring system_tool_path(const wchar_t* file_name);

// Starts `application` with `arguments` (UTF-8; quoted by the Windows argument rules) with
// CREATE_NO_WINDOW, its standard input, output and error on NUL, and waits for it: without
// `timeout` until it ends, else at most that long, after which it is terminated.
HiddenRun run_hidden(const std::wstring& application, const std::vector<std::string>& arguments,
                     std::optional<std::chrono::milliseconds> timeout = std::nullopt);

}  // namespace varnel::win
