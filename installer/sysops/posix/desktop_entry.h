// Freedesktop desktop entries: this machine's stand-in for a Windows shell link.
#pragma once

#include <string>
#include <string_view>

#include "installer/sysops/platform.h"

namespace varnel::posix {

// A value of type string as a desktop entry stores it: backslash, newline, tab and carriage
// return escaped, and a blank at either end written as \s so that readers keep it.
std::string escape_desktop_string(std::string_view value);

// One Exec argument: always in double quotes, with '"', '`', '$' and '\' escaped by a
// backslash and '%' doubled (a literal percent, not a field code). The result still needs
// escape_desktop_string, as the whole Exec value does.
std::string quote_exec_argument(std::string_view arg);

// The entry for a link: Type=Application, Name, Exec with the target as its only word,
// Path (the working folder, when not empty) and Icon (when not empty).
std::string make_desktop_entry(const ShellLink& link);

// Whether the desktops can start the entry made for `link`. Its values must hold no control
// character (the format forbids them). And the program path must hold no '%': the entry
// writes it as "%%", correctly, but GLib's reader (GNOME, Xfce, Cinnamon, MATE...) looks
// for the program before it expands the field codes, finds no file of the escaped name and
// rejects the whole entry.
bool desktop_can_start(const ShellLink& link);

}  // namespace varnel::posix
