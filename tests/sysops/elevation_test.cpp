/*
 * Checks elevation and process closing against the in-memory platform that FakeSysopsTest installs
 * for each test. Each test sets fields on `fake`, calls one installer function, then reads back
 * what the fake recorded: elevated starts, exit codes, kills, sleeps and the ordered `events` log.
 * The relaunch rules are one parameterized test fed by a table of cases whose names come from
 * `relaunch_case_name`.
 */
#include <chrono>

#include "fake_fixture.h"
#include "installer/sysops/windows_args.h"

namespace varnel::testing {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

class ElevationTest : public FakeSysopsTest {};

// `is_admin` follows `fake.admin`, but when the platform check throws, the expected result is
// false rather than a propagated exception.
TEST_F(ElevationTest, IsAdminFollowsThePlatformAndTurnsErrorsIntoFalse) {
    fake.admin = true;
    EXPECT_TRUE(is_admin());
    fake.admin = false;
    EXPECT_FALSE(is_admin());
    fake.admin = true;
    fake.admin_throws = true;  // the shell function cannot be reached
    EXPECT_FALSE(is_admin());
}

// With no process arguments, the relaunch gets only the marker. The marker appears bare in
// `windows_parameters`, while ordinary arguments are quoted, as the table below shows.
TEST_F(ElevationTest, RelaunchWithoutArgumentsPassesOnlyTheMarker) {
    fake.own_executable = "C:\\Users\\user\\Downloads\\Qor Lumet Setup.exe";
    run_as_admin_silent();
    ASSERT_EQ(fake.elevated_starts.size(), 1u);
    const ElevatedStart& start = fake.elevated_starts[0];
    EXPECT_EQ(start.executable, "C:\\Users\\user\\Downloads\\Qor Lumet Setup.exe");
    EXPECT_EQ(start.arguments, Strings{"--elevated"});
    EXPECT_EQ(start.windows_parameters, "--elevated");
    EXPECT_EQ(fake.exit_codes, std::vector<int>{0});
    // The start comes first, then the process ends.
    EXPECT_EQ(fake.events,
              Strings({"elevate C:\\Users\\user\\Downloads\\Qor Lumet Setup.exe", "exit 0"}));
}

// `process_args` is what the fake reports as the current arguments. `relaunch_args` is the
// expected argument list of the elevated start. `parameters` is the expected single Windows
// command-line string built from it.
struct RelaunchCase {
    Strings process_args;
    Strings relaunch_args;
    std::string parameters;
};

// Lets gtest print a case as its command-line string in failure messages.
void PrintTo(const RelaunchCase& c, std::ostream* os) { *os << c.parameters; }

// Names are picked by position, so `kNames` must list one name per `RelaunchCase` in the same
// order as `::testing::Values` below; a new case needs a new name in the same place.
std::string relaunch_case_name(const ::testing::TestParamInfo<RelaunchCase>& case_info) {
    static const char* const kNames[] = {"MarkerNotRepeated",         "EveryExactMarkerGoes",
                                         "OtherCaseIsAnArgument",     "BlankMakesAnArgument",
                                         "QuoteAndTrailingBackslash", "EmptyArgument"};
    return kNames[case_info.index];
}

class RelaunchArgumentsTest : public ElevationTest,
                              public ::testing::WithParamInterface<RelaunchCase> {};

// In every case the expected list ends with exactly one `--elevated`, after the surviving
// arguments in their original order.
TEST_P(RelaunchArgumentsTest, KeepsOrderDropsOldMarkersAndQuotesByWindowsRules) {
    fake.arguments = GetParam().process_args;
    run_as_admin_silent();
    ASSERT_EQ(fake.elevated_starts.size(), 1u);
    EXPECT_EQ(fake.elevated_starts[0].arguments, GetParam().relaunch_args);
    EXPECT_EQ(fake.elevated_starts[0].windows_parameters, GetParam().parameters);
    EXPECT_EQ(fake.exit_codes, std::vector<int>{0});
}

// Worked example of the quoting case: `say "hi"` becomes `"say \"hi\""`, and `C:\Target Dir\`
// becomes `"C:\Target Dir\\"`. The final backslash is doubled so the Windows split does not read
// `\"` as an escaped quote. An empty argument still becomes `""`, so it is not lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, RelaunchArgumentsTest,
    ::testing::Values(
        // The marker is not repeated; the other arguments keep their order.
        RelaunchCase{
            {"a", "b c", "--elevated"}, {"a", "b c", "--elevated"}, "\"a\" \"b c\" --elevated"},
        // Every exact marker goes, wherever it stands.
        RelaunchCase{{"--elevated", "x", "--elevated"}, {"x", "--elevated"}, "\"x\" --elevated"},
        // Only an exact match is the marker: other letter case is an ordinary argument.
        RelaunchCase{{"--Elevated"}, {"--Elevated", "--elevated"}, "\"--Elevated\" --elevated"},
        RelaunchCase{{" --elevated"}, {" --elevated", "--elevated"}, "\" --elevated\" --elevated"},
        // A quote and a trailing backslash survive the Windows command-line split.
        RelaunchCase{{"say \"hi\"", "C:\\Target Dir\\"},
                     {"say \"hi\"", "C:\\Target Dir\\", "--elevated"},
                     "\"say \\\"hi\\\"\" \"C:\\Target Dir\\\\\" --elevated"},
        RelaunchCase{{""}, {"", "--elevated"}, "\"\" --elevated"}),
    relaunch_case_name);

// Even when the elevated start is refused, exactly one attempt is made and the process still exits
// with 0.
TEST_F(ElevationTest, RefusedOrFailedStartStillEndsWithZero) {
    fake.elevated_start_succeeds = false;
    fake.arguments = {"a"};
    run_as_admin_silent();
    EXPECT_EQ(fake.elevated_starts.size(), 1u);  // one attempt, no second one
    EXPECT_EQ(fake.exit_codes, std::vector<int>{0});
}

// A failure while reading the arguments propagates as `std::runtime_error` before any start is
// attempted or any exit code is recorded.
TEST_F(ElevationTest, ErrorReadingTheArgumentsReachesTheCallerAndDoesNotExit) {
    fake.arguments_throw = true;
    EXPECT_THROW(run_as_admin_silent(), std::runtime_error);
    EXPECT_TRUE(fake.elevated_starts.empty());
    EXPECT_TRUE(fake.exit_codes.empty());
}

// `events` fixes the order: the kill by full program path comes first, then a 1500 ms sleep.
TEST_F(ElevationTest, ClosingProcessesEndsByProgramFileThenPausesOneAndAHalfSeconds) {
    fake.add_dir("C:\\Program Files\\Qor Lumet");
    close_process("C:\\Program Files\\Qor Lumet\\main.exe");
    EXPECT_EQ(fake.kills, Strings{"C:\\Program Files\\Qor Lumet\\main.exe"});
    EXPECT_EQ(fake.events, Strings({"kill C:\\Program Files\\Qor Lumet\\main.exe", "sleep 1500"}));
}

// The pause is skipped in two situations: when the kill cannot run, and when it throws. The thrown
// error is also swallowed.
TEST_F(ElevationTest, ClosingProcessesSkipsThePauseWhenNothingCouldBeRun) {
    fake.add_dir("C:\\Qor Lumet");
    fake.kill_can_run = false;
    close_process("C:\\Qor Lumet\\main.exe");
    EXPECT_TRUE(fake.sleeps.empty());

    fake.kill_can_run = true;
    fake.kill_throws = true;
    EXPECT_NO_THROW(close_process("C:\\Qor Lumet\\main.exe"));
    EXPECT_TRUE(fake.sleeps.empty());
}

}  // namespace
}  // namespace varnel::testing
