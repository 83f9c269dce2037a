// The two-line uninstall script and its encodings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnel {

// Line 1 and line 2 of the script, each ended by CR LF. The script starts `exe_path` with
// "--uninstall" through Shell.Application with `verb` ("runas" or "open").
std::string uninstall_script_text(std::string_view exe_path, std::string_view verb);

// UTF-16 little-endian with the byte-order mark FF FE; nullopt when `utf8` is not valid
// UTF-8.
std::optional<std::string> to_utf16le_with_bom(std::string_view utf8);

// The program that a script made by uninstall_script_text starts, read back from the script's
// bytes in either encoding the installer writes (UTF-16LE with the mark, or UTF-8); nullopt
// for any other content, so that an edited or foreign script is never taken for ours.
std::optional<std::string> uninstall_script_program(std::string_view bytes);

}  // namespace varnel
