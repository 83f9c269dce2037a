/*
 * Decides whether the installer must hand over to an elevated copy of itself, and supplies the
 * text shown when the system offers no way to elevate.
 */
#include "installer/ui/elevation_gate.h"

#include <algorithm>

namespace varnel {

bool elevation_gate_fires(bool require_admin, const std::function<bool()>& is_admin,
                          const std::vector<std::string>& arguments) {
    // When elevation is not required, is_admin is never called.
    if (!require_admin) return false;
    if (is_admin()) return false;
    // Fires only when no argument equals "--elevated" exactly; a longer argument or one in another
    // case does not count as the marker.
    return std::find(arguments.begin(), arguments.end(), kElevatedMarker) == arguments.end();
}

std::string elevation_unavailable_title() { return "Administrator rights needed"; }

std::string elevation_unavailable_message(const std::string& app_name) {
    return "Installing " + app_name +
           " needs administrator rights, and this system has no way to ask for them (pkexec "
           "is not installed).\n\nNothing was installed. Install pkexec (package pkexec or "
           "policykit-1), or run the installer as the administrator.";
}

}  // namespace varnel
