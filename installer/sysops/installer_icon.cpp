// The installer icon file: written once per process from the embedded Base64 data.
#include <mutex>

#include "installer/sysops/base64.h"
#include "installer/sysops/path_join.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"

namespace varnel {
namespace {
std::mutex g_icon_mutex;
std::optional<std::string> g_icon_path;  // set once a write has succeeded
}  // namespace

std::optional<std::string> installer_icon_path(const Config& cfg) {
    std::lock_guard lock(g_icon_mutex);
    if (g_icon_path) return g_icon_path;
    try {
        Platform& p = platform();
        // TEMP unset: the current folder; TEMP empty: the bare name, also the current folder.
        const std::string folder = p.get_env("TEMP").value_or(".");
        const std::string path = join_path(p, folder, "." + cfg.app_name + "_setup_icon.ico");
        const auto bytes = decode_base64(cfg.icon_b64);
        if (!bytes) return std::nullopt;
        // The name is fixed and the folder is shared; a new file renamed over the name never
        // writes through a link that someone planted there.
        if (!p.replace_file(path, *bytes)) return std::nullopt;
        g_icon_path = path;
    } catch (...) {
        // The next call tries again.
    }
    return g_icon_path;
}

void reset_installer_icon_path() {
    std::lock_guard lock(g_icon_mutex);
    g_icon_path.reset();
}

}  // namespace varnel
