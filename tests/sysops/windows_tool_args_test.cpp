// The exact argument list of icacls. (Wine's icacls does nothing, so a run under Wine could
// not tell a wrong list from a right one.)
#include "installer/sysops/windows_tool_args.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

using Args = std::vector<std::string>;

TEST(IcaclsArguments, UsersGroupBySidWithInheritanceAppliedToEverythingInside) {
    EXPECT_EQ(icacls_grant_arguments("C:\\Program Files\\Qor Lumet"),
              (Args{"C:\\Program Files\\Qor Lumet", "/grant", "*S-1-5-32-545:(OI)(CI)F", "/T"}));
    // The path is one argument whatever it holds; quoting is the starter's job.
    EXPECT_EQ(icacls_grant_arguments("C:\\a \"b\" /T\\").front(), "C:\\a \"b\" /T\\");
}

}  // namespace
}  // namespace varnel
