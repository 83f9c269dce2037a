// Desktop entries written for real, with paths that break naive quoting, read back by the
// rules of the desktop entry format.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <sstream>
#include <thread>

#include "installer/sysops/platform.h"
#include "installer/sysops/posix/app_icon_png.h"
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

// The raw values of the entry as desktop readers take them (GLib's key file parser): the
// blanks around the '=' and at the end of the line are dropped before any escape is undone,
// which is why a value's own blanks at either end must be written as \s.
std::map<std::string, std::string> read_entry(const std::string& file) {
    std::istringstream in(read_file(file));
    std::string line;
    std::map<std::string, std::string> keys;
    std::getline(in, line);
    EXPECT_EQ(line, "[Desktop Entry]");
    const auto trim = [](std::string text) {
        const auto first = text.find_first_not_of(" \t");
        if (first == std::string::npos) return std::string();
        return text.substr(first, text.find_last_not_of(" \t") - first + 1);
    };
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) keys[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return keys;
}

// Whether the bytes are a PNG image of width x height pixels (read from its IHDR chunk).
bool is_png_of_size(const std::string& bytes, unsigned width, unsigned height) {
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return false;
    const auto be32 = [&](std::size_t at) {
        unsigned v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return be32(16) == width && be32(20) == height;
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
    // Desktops show no icon from a program file: the application icon lies beside it.
    const std::string icon = dir + "/Qor Lumet.png";
    EXPECT_EQ(unescape_string(keys.at("Icon")), icon);
    EXPECT_TRUE(is_png_of_size(read_file(icon), 256, 256));

    struct stat st {};
    ASSERT_EQ(::stat(link.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);  // desktops start only executable entries
}

const std::string kReadablePaths[] = {"plain",
                                      "Owner's Tools",
                                      "say \"hi\"",
                                      "Typographic ’quotes’ ‘here’",
                                      "  blanks  around  ",
                                      "Программы Кор Люмет",
                                      "$HOME and `id` and $(id)",
                                      "back\\slash\\",
                                      "semi;colon & pipe | <angle>",
                                      " lead",
                                      "trail "};

// The case's text as a test name: letters and digits kept, everything else '_'.
std::string case_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = std::to_string(info.index) + "_";
    for (const unsigned char c : info.param) name += std::isalnum(c) ? static_cast<char>(c) : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Paths, DesktopEntryTest, ::testing::ValuesIn(kReadablePaths), case_name);

// The desktop's own reader: GLib (gio launch) loads each entry and starts it; the program
// reports the path it was started by and the folder it runs in.
class DesktopLaunchTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DesktopLaunchTest, GlibStartsTheProgramInItsFolder) {
    const char* gio = "/usr/bin/gio";
    ASSERT_EQ(::access(gio, X_OK), 0) << gio << " (package libglib2.0-bin) is needed";
    TempDir tmp;
    const std::string dir = tmp / GetParam();
    std::filesystem::create_directories(dir);
    const std::string target = dir + "/main";
    const std::string report = tmp / "started.txt";
    {
        std::ofstream(target) << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$0\" \"$(pwd)\" > '" + report +
                                     ".part' && mv '" + report + ".part' '" + report + "'\n";
    }
    std::filesystem::permissions(target, std::filesystem::perms::owner_all);
    const std::string link = tmp / "Qor Lumet.desktop";
    ASSERT_TRUE(create_shortcut(target, link, dir, target));

    const std::string command = std::string(gio) + " launch '" + link + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "GLib refused the entry:\n" << read_file(link);
    for (int i = 0; i < 100 && !std::filesystem::exists(report); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(read_file(report), target + "\n" + dir + "\n") << read_file(link);
}

INSTANTIATE_TEST_SUITE_P(Paths, DesktopLaunchTest, ::testing::ValuesIn(kReadablePaths), case_name);

// A '%' in the program path is written correctly as "%%", but GLib looks for the program
// before it expands that and refuses the whole entry; control characters are forbidden by
// the format. Such a link counts as not written, and nothing is left at its place.
TEST(DesktopEntryRefused, EntriesTheDesktopCannotStartAreNotWritten) {
    for (const std::string name : {"100% done", "%f", "tab\there", "line\nbreak", "esc\x1b"}) {
        TempDir tmp;
        const std::string dir = tmp / name;
        std::filesystem::create_directories(dir);
        const std::string link = tmp / "Qor Lumet.desktop";
        EXPECT_FALSE(create_shortcut(dir + "/main", link, dir, dir + "/main")) << name;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << name;
    }
    // A '%' in the working folder alone is harmless: Path is not expanded.
    TempDir tmp;
    const std::string dir = tmp / "50% off";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(create_shortcut(tmp / "main", tmp / "Qor Lumet.desktop", dir));
}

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

TEST(AppIconPng, LargestPngImageOfTheIconAndNothingFromDamagedData) {
    const auto png = posix::app_icon_png();
    ASSERT_TRUE(png);
    EXPECT_TRUE(is_png_of_size(*png, 256, 256));

    // A hand-made icon: a 16 px PNG entry, then a 0 (= 256) px one; the larger one wins.
    const std::string small = "\x89PNG\r\n\x1a\nsmall";
    const std::string large = "\x89PNG\r\n\x1a\nlarge!";
    const auto entry = [](unsigned char width, std::size_t size, std::size_t offset) {
        std::string e(16, '\0');
        e[0] = static_cast<char>(width);
        for (int i = 0; i < 4; ++i) {
            e[8 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
            e[12 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
        }
        return e;
    };
    const std::string header("\0\0\1\0\2\0", 6);
    const std::size_t data_at = 6 + 2 * 16;
    const std::string ico = header + entry(16, small.size(), data_at) +
                            entry(0, large.size(), data_at + small.size()) + small + large;
    EXPECT_EQ(posix::largest_png_in_ico(ico), large);

    const std::string damaged[] = {
        "",
        ico.substr(0, 20),                               // entries cut off
        std::string("\0\0\2\0\1\0", 6) + ico.substr(6),  // a cursor, not an icon
        header.substr(0, 4) + std::string("\1\0", 2) +   // data beyond the end
            entry(0, 1000, data_at),
        header.substr(0, 4) + std::string("\1\0", 2) + entry(0, 4, 22) + "BMP!",  // no PNG
    };
    for (const std::string& bytes : damaged)
        EXPECT_FALSE(posix::largest_png_in_ico(bytes)) << bytes.size() << " bytes";
}

}  // namespace
}  // namespace varnel::testing
