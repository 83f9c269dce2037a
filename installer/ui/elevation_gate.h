// Whether this installer process must hand over to an elevated copy of itself. The tests are
// made in a fixed order and the first that decides stops them: elevation not required;
// administrator rights present (only then is `is_admin` asked); the marker "--elevated"
// among the arguments, the program path included, compared exactly.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace varnel {

inline constexpr const char* kElevatedMarker = "--elevated";

bool elevation_gate_fires(bool require_admin, const std::function<bool()>& is_admin,
                          const std::vector<std::string>& arguments);

// The one box shown instead of a silent exit when the installer needs administrator rights
// and the system has no way to ask for them (no elevation tool): nothing was installed.
std::string elevation_unavailable_title();
std::string elevation_unavailable_message(const std::string& app_name);

}  // namespace varnel
