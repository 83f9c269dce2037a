// What recognising and removing an installation share: the names the installer gives its
// uninstall script and entry, how paths are compared, and one step of a removal.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "installer/sysops/config.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/uninstall_removal.h"

namespace varnel {

// The uninstall script is two short lines; anything much larger is not the installer's.
constexpr std::uintmax_t kLargestUninstallScript = 64 * 1024;

// "Uninstall_<APP_NAME>.vbs", the script the installer writes beside the program.
std::string uninstall_script_name(const Config& cfg);

// The uninstall entry under `root`, as the summary names it.
std::string uninstall_entry_name(RegistryRoot root, const Config& cfg);

// The last part of `path`.
std::string file_name_of(const Platform& p, const std::string& path);

// `name` inside `folder`, as the report shows it.
std::string path_in(const Platform& p, const FolderHandle& folder, const std::string& name);

// Equal as the platform compares paths, or two names of one existing file.
bool same_path(Platform& p, const std::string& a, const std::string& b);

// One item's failure never stops the others: it is reported against the installation folder.
template <typename F>
void removal_step(UninstallReport& report, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        report.failed.push_back({report.install_dir, e.what()});
    } catch (...) {
        report.failed.push_back({report.install_dir, "unknown error"});
    }
}

}  // namespace varnel
