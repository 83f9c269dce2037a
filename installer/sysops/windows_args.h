// Quoting of command-line arguments by the Windows argument rules (the rules by which
// CommandLineToArgvW and the C runtime split a command line), so that an argument holding
// blanks, double quotes or trailing backslashes reaches the started program unchanged.
// Platform-independent and free of Qt; the Windows platform uses it for the elevated
// relaunch.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnel {

// `arg` wrapped in double quotes; a double quote inside is escaped as \" and the
// backslashes in front of it, and the backslashes at the end, are doubled.
std::string quote_windows_argument(std::string_view arg);

// The parameter text of the elevated relaunch: every argument of `args_list` quoted and
// joined with single blanks, then " --elevated", trimmed ("--elevated" alone without
// arguments).
std::string elevation_parameters(const std::vector<std::string>& args_list);

}  // namespace varnel
