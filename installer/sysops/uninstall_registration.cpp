// Uninstall registration: the uninstall script and the uninstall entry.
#include <cstdint>

#include "installer/sysops/path_join.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "installer/sysops/uninstall_script.h"

namespace varnel {
namespace {

// The installation folder may be writable by others: each attempt writes a new file and
// renames it over the name, never opening (and writing through) whatever stands there.
void write_script(Platform& p, const std::string& path, const std::string& text) {
    try {
        if (auto utf16 = to_utf16le_with_bom(text); utf16 && p.replace_file(path, *utf16)) return;
    } catch (...) {
    }
    try {
        (void)p.replace_file(path, text);  // UTF-8, no byte-order mark
    } catch (...) {
        // No script; the entry is still written and points at the missing file.
    }
}

// Writes the values in order, the key held against other installers from its opening to its
// commit; the first failing write ends the step. True when the whole entry was written.
bool write_entry(Platform& p, const Config& cfg, const std::string& install_dir,
                 const std::string& exe_path, const std::string& uninstall_cmd) {
    const RegistryRoot root =
        cfg.require_admin ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
    std::unique_ptr<RegistryKey> key = p.create_registry_key(root, cfg.reg_uninstall_path);
    if (!key) return false;
    const std::pair<const char*, const std::string*> strings[] = {
        {"DisplayName", &cfg.app_name},
        {"DisplayVersion", &cfg.app_version},
        {"Publisher", &cfg.app_publisher},
        {"InstallLocation", &install_dir},
        {"DisplayIcon", &exe_path},
        {"UninstallString", &uninstall_cmd},
        {"QuietUninstallString", &uninstall_cmd},
    };
    for (const auto& [name, value] : strings) {
        if (!key->set_string(name, *value)) return false;
    }
    return key->set_dword("NoModify", 1) && key->set_dword("NoRepair", 1) && key->commit();
}

}  // namespace

std::string register_uninstaller(const std::string& install_dir, const std::string& exe_path,
                                 const Config& cfg, bool* entry_written) {
    Platform& p = platform();
    if (entry_written != nullptr) *entry_written = false;
    const std::string uninstaller_path =
        join_path(p, install_dir, "Uninstall_" + cfg.app_name + ".vbs");
    try {
        const std::string legacy_bat_path =
            join_path(p, install_dir, "Uninstall_" + cfg.app_name + ".bat");
        const std::string wscript_path = join_path(
            p, p.get_env("SystemRoot").value_or("C:\\Windows"), {"System32", "wscript.exe"});
        const std::string shell_verb = cfg.require_admin ? "runas" : "open";

        safe_unlink(uninstaller_path);
        safe_unlink(legacy_bat_path);

        write_script(p, uninstaller_path, uninstall_script_text(exe_path, shell_verb));

        const std::string uninstall_cmd = "\"" + wscript_path + "\" \"" + uninstaller_path + "\"";
        try {
            const bool written = write_entry(p, cfg, install_dir, exe_path, uninstall_cmd);
            if (entry_written != nullptr) *entry_written = written;
        } catch (...) {
            // The values written so far stay; nothing is reported.
        }
    } catch (...) {
        // Registration never stops the installation.
    }
    return uninstaller_path;
}

}  // namespace varnel
