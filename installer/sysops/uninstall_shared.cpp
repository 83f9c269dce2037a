/*
 * Builds the script and entry names and the report paths that recognising and removing share, and
 * compares paths as the platform does.
 */
#include "installer/sysops/uninstall_shared.h"

#include "installer/sysops/path_join.h"

namespace varnel {

std::string uninstall_script_name(const Config& cfg) {
    return "Uninstall_" + cfg.app_name + ".vbs";
}

std::string uninstall_entry_name(RegistryRoot root, const Config& cfg) {
    return (root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") +
           cfg.reg_uninstall_path;
}

std::string file_name_of(const Platform& p, const std::string& path) {
    const std::string parent = parent_folder(p, path);
    // Skips the parent and the one separator after it; an empty parent means the path is already a
    // bare name.
    return parent.empty() ? path : path.substr(parent.size() + 1);
}

std::string path_in(const Platform& p, const FolderHandle& folder, const std::string& name) {
    return join_path(p, folder.path(), name);
}

bool same_path(Platform& p, const std::string& a, const std::string& b) {
    // Text comparison first; same_file then catches two spellings of one existing file.
    return p.same_path_text(a, b) || p.same_file(a, b);
}

}  // namespace varnel
