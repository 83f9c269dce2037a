// Administrator rights and the elevated relaunch on the real Windows facilities.
#include <windows.h>
// The Windows headers below build on windows.h, which must come first.
#include <gtest/gtest.h>
#include <shellapi.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "installer/sysops/windows_args.h"
#include "wine_support.h"

namespace {

using wine_test::utf8;
using wine_test::wide;

// The arguments the elevated instance receives after Windows has split the parameter text.
std::vector<std::string> split_like_windows(const std::string& parameters) {
    // CommandLineToArgvW treats its first token as the program path, which it parses by different
    // quoting rules. A plain program name is therefore put in front, and the loop below starts at
    // 1 so that only the parsed parameters are returned.
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(wide("varnel.exe " + parameters).c_str(), &count);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(utf8(argv[i]));
    // The array and its strings come from one allocation. It is released with LocalFree once every
    // argument has been copied out as UTF-8.
    LocalFree(argv);
    return args;
}

// is_admin must agree with the process token's own answer: membership of the Administrators
// group (S-1-5-32-544), asked without the shell. Wine runs the process as an administrator.
TEST(AdminRights, AgreesWithTheTokensAdministratorsMembership) {
    // Builds the built-in Administrators group SID from two sub-authorities. The six trailing
    // zeros fill the sub-authority slots that are not used.
    SID_IDENTIFIER_AUTHORITY nt_authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&nt_authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                         DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                         &administrators));
    BOOL member = FALSE;
    // A null token handle makes CheckTokenMembership check the token of the calling thread, or of
    // the process when the thread is not impersonating.
    ASSERT_TRUE(CheckTokenMembership(nullptr, administrators, &member));
    FreeSid(administrators);
    EXPECT_TRUE(member) << "Wine runs its processes as administrators";
    // The free function and the platform object's method are both held to the same token answer.
    EXPECT_EQ(varnel::is_admin(), member != FALSE);
    EXPECT_EQ(varnel::platform().is_user_admin(), member != FALSE);
}

TEST(ElevationParameters, WindowsSplitsThemBackIntoTheOriginalArguments) {
    // The cases cover quoting corners: backslashes that count only before a quote, trailing
    // backslashes, embedded quotes, empty and whitespace-only arguments, non-ASCII text, shell
    // metacharacters, and the marker in exact and other letter case.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"a", "b c"},
        {"a", "--elevated", "b c", "--elevated"},
        {"--Elevated"},
        {"C:\\Program Files\\Qor Lumet\\"},
        {"C:\\two trailing\\\\", "x"},
        {"say \"hi\"", "\"", "\"\""},
        {"\\\"already escaped\\\"", "back\\\\\"slash"},
        {"a\\\\b", "\\\\server\\share"},
        {"", " ", "tab\there"},
        {"Рабочий стол", "C:\\Users\\Владелец\\"},
        {"Owner's Tools", "%PATH%", "a^b&c|d<e>f"},
    };
    for (const auto& process_args : cases) {
        // expected ends with the marker. It is dropped from the list passed in because
        // elevation_parameters appends the marker itself, as the empty case below shows. The
        // Windows split must then give back expected exactly.
        const std::vector<std::string> expected = varnel::elevation_arguments(process_args);
        const std::vector<std::string> args_list(expected.begin(), expected.end() - 1);
        const std::string parameters = varnel::elevation_parameters(args_list);
        EXPECT_EQ(split_like_windows(parameters), expected) << "parameter text: " << parameters;
    }
}

TEST(ElevationParameters, MarkerAloneWithoutArguments) {
    // With no arguments the parameter text is the bare marker, with no quotes.
    EXPECT_EQ(varnel::elevation_parameters({}), "--elevated");
    EXPECT_EQ(split_like_windows("--elevated"), std::vector<std::string>{"--elevated"});
}

// The helper relaunches itself through ShellExecuteW "runas"; the relaunched instance writes
// down the arguments it got. The first instance ends with 0.
TEST(RunAsAdminSilent, RelaunchedInstanceGetsTheArgumentsAndTheMarkerOnce) {
    wine_test::TempFolder dir;
    const std::string out = dir / "relaunch_args.bin";
    const std::vector<std::string> passed = {"b c", "--elevated", "say \"hi\"",  "C:\\dir\\",
                                             "",    "--Elevated", "Рабочий стол"};
    std::vector<std::string> args{"relaunch", out};
    args.insert(args.end(), passed.begin(), passed.end());

    wine_test::Child first(wine_test::helper_exe_path(), args);
    ASSERT_TRUE(first.started());
    const std::optional<DWORD> code = first.wait(30000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0u);

    std::optional<std::string> recorded;
    // Polls for up to 300 × 100 ms = 30 s, because the relaunched instance runs on its own and may
    // write its record after the first instance has exited.
    for (int i = 0; i < 300 && !recorded; ++i) {
        recorded = wine_test::read_bytes(out);
        if (!recorded) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(recorded.has_value()) << "the relaunched instance did not report";

    // The record is a run of NUL-terminated strings. An empty argument shows up as two NULs in a
    // row and becomes an empty entry; any bytes after the last NUL are ignored.
    std::vector<std::string> received;
    std::string current;
    for (char c : *recorded) {
        if (c == '\0') {
            received.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The exact "--elevated" among the passed arguments is gone, "--Elevated" survives because the
    // match is case-sensitive, and the marker appears once, at the end.
    const std::vector<std::string> expected = {"relaunch",  out, "b c",        "say \"hi\"",
                                               "C:\\dir\\", "",  "--Elevated", "Рабочий стол",
                                               "--elevated"};
    EXPECT_EQ(received, expected);
}

}  // namespace
