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

}  // namespace varnel
