#include "installer/ui/elevation_gate.h"

#include <algorithm>

namespace varnel {

bool elevation_gate_fires(bool require_admin, const std::function<bool()>& is_admin,
                          const std::vector<std::string>& arguments) {
    if (!require_admin) return false;
    if (is_admin()) return false;
    return std::find(arguments.begin(), arguments.end(), kElevatedMarker) == arguments.end();
}

}  // namespace varnel
