/*
 * Reads back what desktop_entry.cpp writes: desktop_entry_group collects the raw values of the
 * first [Desktop Entry] group, unescape_desktop_string resolves string escapes, and
 * split_exec_value breaks the result into arguments, so desktop_entry_program gets the program as
 * the first word of Exec. The steps must run in that order, the reverse of the writer's quoting
 * then escaping.
 */
#include "installer/sysops/posix/desktop_entry_reader.h"

namespace varnel::posix {
namespace {

// A trailing '\r' is also dropped, so lines of a file with CRLF endings read like plain ones.
std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The field codes of the Desktop Entry Specification, current and deprecated.
bool is_field_code(std::string_view word) {
    // E.g. "%U" and "%k" match; "%%", "%x" and "%fa" do not.
    return word.size() == 2 && word[0] == '%' &&
           std::string_view("fFuUdDnNickvm").find(word[1]) != std::string_view::npos;
}

}  // namespace

std::optional<std::map<std::string, std::string>> desktop_entry_group(std::string_view text) {
    std::map<std::string, std::string> values;
    bool in_group = false;
    bool found = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without '\n' takes the rest of the text, leaving it empty and ending the
        // loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = trim_blanks(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Keys of other groups never count, also when a later group repeats the name.
            if (found && in_group) break;
            in_group = line == "[Desktop Entry]";
            found = found || in_group;
            continue;
        }
        if (!in_group) continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string key(trim_blanks(line.substr(0, eq)));
        if (key.empty()) continue;
        // emplace leaves a key that is already present alone, so with Name=a then Name=b the value
        // stays a.
        values.emplace(key, std::string(trim_blanks(line.substr(eq + 1))));
    }
    if (!found) return std::nullopt;
    return values;
}

std::string unescape_desktop_string(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // A backslash as the last character has nothing to escape and is kept as it is.
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        const char c = raw[++i];
        switch (c) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::optional<std::vector<std::string>> split_exec_value(std::string_view exec) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ' || exec[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        bool quoted_word = false;
        // Quoted and unquoted pieces join into one word until a blank: a"b c"d gives "ab cd". A
        // backslash outside quotes is kept.
        while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') {
            if (exec[i] == '"') {
                quoted_word = true;
                ++i;
                bool closed = false;
                while (i < exec.size()) {
                    const char c = exec[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    if (c == '\\' && i < exec.size() &&
                        std::string_view("\"`$\\").find(exec[i]) != std::string_view::npos) {
                        word += exec[i++];
                    } else if (c == '%' && i < exec.size() && exec[i] == '%') {
                        word += '%';  // a literal percent is written "%%" inside quotes too
                        ++i;
                    } else {
                        word += c;
                    }
                }
                // One unclosed quote makes the whole value unreadable, not just its word.
                if (!closed) return std::nullopt;
            } else if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
                word += '%';
                i += 2;
            } else {
                word += exec[i++];
            }
        }
        // Only a bare code is dropped: Exec=run %f gives [run], but Exec=run "%f" gives [run, %f].
        if (!quoted_word && is_field_code(word)) continue;
        words.push_back(std::move(word));
    }
    return words;
}

std::optional<std::string> desktop_entry_program(std::string_view text) {
    const auto group = desktop_entry_group(text);
    if (!group) return std::nullopt;
    const auto exec = group->find("Exec");
    if (exec == group->end()) return std::nullopt;
    const auto words = split_exec_value(unescape_desktop_string(exec->second));
    // An empty first word, as in Exec="" x, names no program.
    if (!words || words->empty() || words->front().empty()) return std::nullopt;
    return words->front();
}

}  // namespace varnel::posix
