// Reading freedesktop desktop entries back: the uninstaller's way to tell whether a desktop
// entry starts this installation's program. Follows the Desktop Entry Specification: only
// the [Desktop Entry] group counts, comments and blank lines are skipped, blanks around '='
// are ignored, string values are unescaped (\s \n \t \r \\) before the Exec value is split
// into quoted arguments, and "%%" stands for a literal percent.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnel::posix {

// The keys of the [Desktop Entry] group with their raw (still escaped) values; the first of
// a repeated key wins. nullopt when the text has no such group.
std::optional<std::map<std::string, std::string>> desktop_entry_group(std::string_view text);

// A value of type string with its escapes resolved; an unknown escape keeps its character.
std::string unescape_desktop_string(std::string_view raw);

// The arguments of an (already unescaped) Exec value: words separated by blanks, a word in
// double quotes with \" \` \$ \\ inside, "%%" as '%', and field codes (%f, %U, ...) that
// stand as whole words left out. nullopt for a quote that is never closed.
std::optional<std::vector<std::string>> split_exec_value(std::string_view exec);

// The program that the entry starts: the first argument of its Exec value; nullopt when the
// entry has no [Desktop Entry] group, no Exec or an unreadable one.
std::optional<std::string> desktop_entry_program(std::string_view text);

}  // namespace varnel::posix
