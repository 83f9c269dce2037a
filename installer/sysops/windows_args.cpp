#include "installer/sysops/windows_args.h"

namespace varnel {

std::string quote_windows_argument(std::string_view arg) {
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Backslashes in front of a quote are escapes: double them, then escape the quote.
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    // Trailing backslashes would escape the closing quote.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

std::string elevation_parameters(const std::vector<std::string>& args_list) {
    std::string text;
    for (const std::string& arg : args_list) {
        if (!text.empty()) text += ' ';
        text += quote_windows_argument(arg);
    }
    text += " --elevated";
    // Trim white space at both ends of the whole text.
    const char* ws = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(ws);
    const auto last = text.find_last_not_of(ws);
    return text.substr(first, last - first + 1);
}

}  // namespace varnel
