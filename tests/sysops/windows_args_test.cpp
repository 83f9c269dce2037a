// Quoting by the Windows argument rules, checked against a splitter that follows the rules
// by which the C runtime and CommandLineToArgvW split a command line.
#include "installer/sysops/windows_args.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

// Splits a command line as the Microsoft C runtime does: blanks separate arguments outside
// quotes; 2n backslashes before a quote give n backslashes and the quote toggles quoting;
// 2n+1 give n backslashes and a literal quote; other backslashes are literal.
std::vector<std::string> split_windows_command_line(const std::string& line) {
    std::vector<std::string> args;
    std::string cur;
    bool in_arg = false, quoted = false;
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (in_arg) args.push_back(cur);
            cur.clear();
            in_arg = false;
            ++i;
            continue;
        }
        in_arg = true;
        if (c == '\\') {
            std::size_t n = 0;
            while (i < line.size() && line[i] == '\\') ++n, ++i;
            if (i < line.size() && line[i] == '"') {
                cur.append(n / 2, '\\');
                if (n % 2 == 1) {
                    cur += '"';
                    ++i;
                }
            } else {
                cur.append(n, '\\');
            }
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            ++i;
            continue;
        }
        cur += c;
        ++i;
    }
    if (in_arg) args.push_back(cur);
    return args;
}

TEST(WindowsArgsTest, QuotedFormsOfTrickyArguments) {
    const std::pair<std::string, std::string> cases[] = {
        {"a", "\"a\""},
        {"b c", "\"b c\""},
        {"", "\"\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\Program Files\\", "\"C:\\Program Files\\\\\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"a\\\\b", "\"a\\\\b\""},  // backslashes not before a quote stay as they are
        {"\\\\server\\share\\", "\"\\\\server\\share\\\\\""},
    };
    for (const auto& [arg, quoted] : cases) EXPECT_EQ(quote_windows_argument(arg), quoted) << arg;
}

TEST(WindowsArgsTest, EveryArgumentSurvivesTheSplit) {
    const std::vector<std::string> args = {
        "plain",  "two words",    "",          "\"",         "\\",
        "\\\\\"", "ends\\",       "C:\\Dir\\", "a\"b\"c",    "\t",
        "’ ’",    "Рабочий стол", "100%",      "--elevated", "x\\\\\\\"y",
    };
    const std::string params = elevation_parameters(args);
    std::vector<std::string> expected = args;
    expected.push_back("--elevated");
    EXPECT_EQ(split_windows_command_line(params), expected);
}

TEST(WindowsArgsTest, ParameterTextEndsWithOneMarker) {
    EXPECT_EQ(elevation_parameters({}), "--elevated");
    EXPECT_EQ(elevation_parameters({"a", "b c"}), "\"a\" \"b c\" --elevated");
}

}  // namespace
}  // namespace varnel
