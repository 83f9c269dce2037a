// Desktop entries written for real, with paths that break naive quoting, read back by the
// rules of the desktop entry format.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "posix_test_support.h"

namespace varnel::testing {
namespace {

// Undoes the escapes of a value of type string: \s \n \t \r \\.
std::string unescape_string(const std::string& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        switch (const char n = v[++i]) {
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
            case '\\':
                out += '\\';
                break;
            default:
                out += '\\', out += n;
        }
    }
    return out;
}

// Splits an unescaped Exec value into arguments: blanks separate; inside double quotes a
// backslash escapes '"', '`', '$' and '\', which must not stand there unescaped; "%%" is a
// literal percent. Any other field code or a reserved character outside quotes makes the
// value invalid (nullopt).
std::optional<std::vector<std::string>> split_exec(const std::string& exec) {
    std::vector<std::string> args;
    std::string cur;
    bool in_arg = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == ' ') {
            if (in_arg) args.push_back(cur);
            cur.clear();
            in_arg = false;
        } else if (c == '"') {
            in_arg = true;
            for (++i;; ++i) {
                if (i >= exec.size()) return std::nullopt;  // unterminated quote
                const char q = exec[i];
                if (q == '"') break;
                if (q == '\\') {
                    if (i + 1 >= exec.size()) return std::nullopt;
                    const char n = exec[++i];
                    if (n != '"' && n != '`' && n != '$' && n != '\\') return std::nullopt;
                    cur += n;
                } else if (q == '`' || q == '$') {
                    return std::nullopt;  // must be escaped inside quotes
                } else if (q == '%') {
                    if (i + 1 >= exec.size() || exec[i + 1] != '%') return std::nullopt;
                    cur += '%';
                    ++i;
                } else {
                    cur += q;
                }
            }
        } else {
            if (std::string_view("\t\n'\\><~|&;$*?#()`\"").find(c) != std::string_view::npos)
                return std::nullopt;
            in_arg = true;
            cur += c;
        }
    }
    if (in_arg) args.push_back(cur);
    return args;
}

std::map<std::string, std::string> read_entry(const std::string& file) {
    std::istringstream in(read_file(file));
    std::string line;
    std::map<std::string, std::string> keys;
    std::getline(in, line);
    EXPECT_EQ(line, "[Desktop Entry]");
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

class DesktopEntryTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DesktopEntryTest, ExecPathAndIconReadBackAsTheOriginalPaths) {
    TempDir tmp;
    const std::string dir = tmp / GetParam();
    std::filesystem::create_directories(dir);
    const std::string target = dir + "/main";
    const std::string link = tmp / "Desktop/Qor Lumet.desktop";

    ASSERT_TRUE(create_shortcut(target, link, dir, target));

    const auto keys = read_entry(link);
    EXPECT_EQ(keys.at("Type"), "Application");
    EXPECT_EQ(keys.at("Name"), "Qor Lumet");
    const auto argv = split_exec(unescape_string(keys.at("Exec")));
    ASSERT_TRUE(argv) << keys.at("Exec");
    EXPECT_EQ(*argv, std::vector<std::string>{target});
    EXPECT_EQ(unescape_string(keys.at("Path")), dir);
    EXPECT_EQ(unescape_string(keys.at("Icon")), target);

    struct stat st {};
    ASSERT_EQ(::stat(link.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);  // desktops start only executable entries
}

INSTANTIATE_TEST_SUITE_P(Paths, DesktopEntryTest,
                         ::testing::Values("plain", "Owner's Tools", "say \"hi\"",
                                           "Typographic ’quotes’ ‘here’", "  blanks  around  ",
                                           "Программы Кор Люмет", "$HOME and `id` and $(id)",
                                           "back\\slash\\", "100% done %f %u",
                                           "semi;colon & pipe | <angle>", "tab\there", " lead"),
                         [](const auto& param_info) {
                             // The case number, then the path's ASCII letters and digits.
                             std::string name = "p" + std::to_string(param_info.index);
                             for (const char c : param_info.param) {
                                 const bool alnum = (c >= 'a' && c <= 'z') ||
                                                    (c >= 'A' && c <= 'Z') ||
                                                    (c >= '0' && c <= '9');
                                 if (alnum) name += c;
                             }
                             return name;
                         });

TEST(DesktopEntryTest2, ReplacesAnExistingEntryAndNeverWritesThroughALink) {
    TempDir tmp;
    const std::string victim = tmp / "victim.txt";
    { std::ofstream(victim) << "keep me"; }
    const std::string link = tmp / "Qor Lumet.desktop";
    std::filesystem::create_symlink(victim, link);
    ASSERT_TRUE(create_shortcut("/opt/Qor Lumet/main", link));
    EXPECT_EQ(read_file(victim), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    // Working folder left empty: the target's folder.
    EXPECT_EQ(unescape_string(read_entry(link).at("Path")), "/opt/Qor Lumet");
    EXPECT_EQ(read_entry(link).count("Icon"), 0u);
}

TEST(DesktopEntryTest2, FolderThatCannotBeMadeGivesFalse) {
    TempDir tmp;
    { std::ofstream(tmp / "file") << "x"; }
    EXPECT_FALSE(create_shortcut("/opt/Qor Lumet/main", tmp / "file/sub/Qor Lumet.desktop"));
}

}  // namespace
}  // namespace varnel::testing
