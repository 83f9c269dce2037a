/*
 * Builds icacls's argument list granting the Users group full control.
 */
#include "installer/sysops/windows_tool_args.h"

namespace varnel {

std::vector<std::string> icacls_grant_arguments(const std::string& path) {
    return {path, "/grant", "*S-1-5-32-545:(OI)(CI)F", "/T"};
}

}  // namespace varnel
