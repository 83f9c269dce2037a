// Shortcut writing. The link is written through the platform's own link facility (the shell
// link interface on Windows, a desktop entry elsewhere): no command text is ever built from
// the paths, so a folder name cannot turn into code.
#include "installer/sysops/path_join.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"

namespace varnel {

bool create_shortcut(const std::string& target, const std::string& shortcut_path,
                     const std::string& working_dir, const std::string& icon, const Config& cfg) {
    try {
        Platform& p = platform();
        const std::string sc_dir = parent_folder(p, shortcut_path);
        if (!sc_dir.empty()) {
            std::string error;
            if (!p.create_directories(sc_dir, error)) return false;
        }
        ShellLink link;
        link.target = target;
        link.link_path = shortcut_path;
        link.working_dir = working_dir.empty() ? parent_folder(p, target) : working_dir;
        link.icon = icon;
        link.display_name = cfg.app_name;
        if (!p.write_shell_link(link)) return false;
        return p.exists(shortcut_path);
    } catch (...) {
        return false;
    }
}

}  // namespace varnel
