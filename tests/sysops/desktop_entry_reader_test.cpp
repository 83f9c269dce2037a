// Reading desktop entries back by the freedesktop rules: what the installer's writer makes,
// and what other writers (or hands) make.
#include "installer/sysops/posix/desktop_entry_reader.h"

#include <gtest/gtest.h>

#include "installer/sysops/platform.h"
#include "installer/sysops/posix/desktop_entry.h"

namespace varnel::posix {
namespace {

// One entry's text and the program path expected from it, nullopt when none should be found.
struct ProgramCase {
    const char* name;
    std::string entry;
    std::optional<std::string> program;
};

// Prints only the case name, so failure messages show it and not the raw entry.
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class DesktopEntryProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(DesktopEntryProgram, IsTheFirstExecArgument) {
    EXPECT_EQ(desktop_entry_program(GetParam().entry), GetParam().program);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DesktopEntryProgram,
    ::testing::Values(
        ProgramCase{"Plain", "[Desktop Entry]\nType=Application\nExec=/opt/app/main\n",
                    "/opt/app/main"},
        ProgramCase{"QuotedWithBlank", "[Desktop Entry]\nExec=\"/opt/Qor Lumet/main\" %U\n",
                    "/opt/Qor Lumet/main"},
        ProgramCase{"BlanksAroundEquals", "[Desktop Entry]\nExec = /opt/app/main --x\n",
                    "/opt/app/main"},
        // The string escape comes first: \\\\ in the file is one backslash before quoting.
        ProgramCase{"EscapedInsideQuotes",
                    "[Desktop Entry]\nExec=\"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e/main\"\n",
                    "/opt/a\"b$c`d\\e/main"},
        ProgramCase{"LiteralPercent", "[Desktop Entry]\nExec=\"/opt/100%% sure/main\" %f\n",
                    "/opt/100% sure/main"},
        ProgramCase{"UnquotedPercent", "[Desktop Entry]\nExec=/opt/100%%/main\n", "/opt/100%/main"},
        ProgramCase{"LeadingBlankEscaped", "[Desktop Entry]\nExec=\\s/opt/app/main\n",
                    "/opt/app/main"},
        ProgramCase{"CommentsAndBlankLines",
                    "# made by hand\n\n[Desktop Entry]\n# Exec=/not/this\nExec=/opt/app/main\n",
                    "/opt/app/main"},
        ProgramCase{"OtherGroupsDoNotCount",
                    "[Desktop Action x]\nExec=/other\n[Desktop Entry]\nName=A\n"
                    "[Desktop Action y]\nExec=/other2\n",
                    std::nullopt},
        ProgramCase{"FirstOfARepeatedKeyWins",
                    "[Desktop Entry]\nExec=/opt/first\nExec=/opt/second\n", "/opt/first"},
        ProgramCase{"LocalisedKeyIsAnotherKey", "[Desktop Entry]\nExec[de]=/opt/de\n",
                    std::nullopt},
        ProgramCase{"CarriageReturns", "[Desktop Entry]\r\nExec=/opt/app/main\r\n",
                    "/opt/app/main"},
        ProgramCase{"UnclosedQuote", "[Desktop Entry]\nExec=\"/opt/app/main\n", std::nullopt},
        ProgramCase{"NoGroup", "Exec=/opt/app/main\n", std::nullopt},
        ProgramCase{"EmptyExec", "[Desktop Entry]\nExec=\n", std::nullopt},
        ProgramCase{"Empty", "", std::nullopt}),
    [](const ::testing::TestParamInfo<ProgramCase>& case_info) {
        // Each case's name becomes the test name, so the names must be unique and made of letters,
        // digits and underscores.
        return std::string(case_info.param.name);
    });

// Round trip through make_desktop_entry: blanks at either end, quotes, shell characters, a percent
// that looks like a field code, control characters and non-ASCII text must all come back as the
// exact target.
TEST(DesktopEntryReader, ReadsBackWhatTheWriterMakesForAwkwardPaths) {
    for (const std::string target :
         {"/opt/Qor Lumet/main", " /lead", "/trail ", "/a\"b/main", "/a$HOME`x`/main",
          "/back\\slash/main", "/100% sure/%f", "/tab\there/main", "/new\nline/main",
          "/кор люмет/main", "/semi;colon&amp/main"}) {
        ShellLink link;
        link.target = target;
        link.display_name = "Qor Lumet";
        EXPECT_EQ(desktop_entry_program(make_desktop_entry(link)), target) << target;
    }
}

TEST(DesktopEntryReader, FieldCodesAreLeftOutOfTheArguments) {
    // Unquoted field codes are dropped, while the quoted "%u" stays as plain text.
    EXPECT_EQ(split_exec_value("prog %f --x %U \"%u\""),
              (std::vector<std::string>{"prog", "--x", "%u"}));
    // Runs of spaces and tabs separate arguments, and blanks at either end produce no empty
    // arguments.
    EXPECT_EQ(split_exec_value("  a   b\tc "), (std::vector<std::string>{"a", "b", "c"}));
    // Quoted and unquoted parts with no blank between them join into one argument.
    EXPECT_EQ(split_exec_value("a\"b c\"d"), (std::vector<std::string>{"ab cd"}));
}

}  // namespace
}  // namespace varnel::posix
