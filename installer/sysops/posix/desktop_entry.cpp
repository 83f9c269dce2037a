/*
 * Writes freedesktop desktop entries for a ShellLink: each string value passes through
 * escape_desktop_string, and the program path is first wrapped by quote_exec_argument, so the Exec
 * value comes out as one quoted word that is then escaped like any other string.
 */
#include "installer/sysops/posix/desktop_entry.h"

#include "installer/sysops/path_join.h"

namespace varnel::posix {

std::string escape_desktop_string(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case ' ':
                // Readers strip blanks around a value; \s keeps them.
                out += (i == 0 || i + 1 == value.size()) ? "\\s" : " ";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string quote_exec_argument(std::string_view arg) {
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    out += '"';
    return out;
}

std::string make_desktop_entry(const ShellLink& link) {
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.5\n";
    text += "Name=" + escape_desktop_string(link.display_name) + "\n";
    // Quoting comes before escaping, so a target a\b becomes "a\\b" and then "a\\\\b"; the reader
    // undoes the two steps in the other order.
    text += "Exec=" + escape_desktop_string(quote_exec_argument(link.target)) + "\n";
    if (!link.working_dir.empty()) text += "Path=" + escape_desktop_string(link.working_dir) + "\n";
    if (!link.icon.empty()) text += "Icon=" + escape_desktop_string(link.icon) + "\n";
    text += "Terminal=false\n";
    return text;
}

bool desktop_can_start(const ShellLink& link) {
    for (const std::string* value :
         {&link.target, &link.working_dir, &link.icon, &link.display_name})
        if (has_control_character(*value)) return false;
    return link.target.find('%') == std::string::npos;
}

}  // namespace varnel::posix
