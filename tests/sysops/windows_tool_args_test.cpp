// The exact argument lists of taskkill and icacls. (Wine's taskkill takes no wildcards and its
// icacls does nothing, so a run under Wine could not tell a wrong list from a right one.)
#include "installer/sysops/windows_tool_args.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

using Args = std::vector<std::string>;

TEST(TaskkillArguments, AnOrdinaryNameIsEndedByImageNameWithoutListingProcesses) {
    int listed = 0;
    const auto ids = [&] {
        ++listed;
        return std::vector<std::uint32_t>{7};
    };
    EXPECT_EQ(taskkill_arguments("main.exe", false, ids), (Args{"/F", "/IM", "main.exe"}));
    EXPECT_EQ(taskkill_arguments("Кор Люмет.exe", false, ids),
              (Args{"/F", "/IM", "Кор Люмет.exe"}));
    EXPECT_EQ(listed, 0);
}

// '*' and '?' would be wildcards after /IM, and /IM would end the caller of the same image
// name: these go by the ids of the exactly matching other processes, and the name itself
// never reaches taskkill.
TEST(TaskkillArguments, WildcardsAndTheOwnNameGoByTheIdsOfTheOtherProcesses) {
    struct Case {
        const char* name;
        bool own;
    } cases[] = {{"m*.exe", false},
                 {"ma?n.exe", false},
                 {"*", false},
                 {"varnel.exe", true},
                 {"v?rnel.exe", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> ids{4242, 17};
        const auto args = taskkill_arguments(c.name, c.own, [&] { return ids; });
        ASSERT_TRUE(args);
        EXPECT_EQ(*args, (Args{"/F", "/PID", "4242", "/PID", "17"}));
        // Nothing else of that exact name: taskkill is not started at all.
        EXPECT_FALSE(
            taskkill_arguments(c.name, c.own, [] { return std::vector<std::uint32_t>{}; }));
    }
}

TEST(IcaclsArguments, UsersGroupBySidWithInheritanceAppliedToEverythingInside) {
    EXPECT_EQ(icacls_grant_arguments("C:\\Program Files\\Qor Lumet"),
              (Args{"C:\\Program Files\\Qor Lumet", "/grant", "*S-1-5-32-545:(OI)(CI)F", "/T"}));
    // The path is one argument whatever it holds; quoting is the starter's job.
    EXPECT_EQ(icacls_grant_arguments("C:\\a \"b\" /T\\").front(), "C:\\a \"b\" /T\\");
}

}  // namespace
}  // namespace varnel
