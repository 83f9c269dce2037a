// The part of a removal that deals with what starts or registers the program outside its
// folder: the desktop and Start-menu shortcuts and the uninstall entries. Each goes only when
// it names this installation's program (or, for a moved installation, its missing old place).
#pragma once

#include <memory>
#include <string>

#include "installer/sysops/config.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/uninstall_removal.h"

namespace varnel {

class ShortcutAndEntryRemoval {
  public:
    // Writes into `report`, whose install_dir and moved_from say which installation this is;
    // `own_name` is the program file's name in the installation folder.
    ShortcutAndEntryRemoval(Platform& p, const Config& cfg, UninstallReport& report,
                            const std::string& own_name);

    // The old place of a moved installation, while nothing stands there: what names it
    // belongs to this installation.
    bool old_place(const std::string& folder) const;
    // The program at the old place of a moved installation.
    bool starts_old_program(const std::string& target) const;
    // The program file is already gone when the shortcuts are looked at: its folder (still
    // there) and its name tell it.
    bool starts_this_program(const std::string& target) const;

    void remove_shortcuts();
    void remove_entry(RegistryRoot root);

  private:
    std::shared_ptr<FolderHandle> open_shortcut_folder(const std::string& path);
    bool remove_shortcut(FolderHandle& folder, const std::string& name, const std::string& what);
    void remove_menu_shortcut(const std::string& base, const std::string& link_name);

    Platform& p_;
    const Config& cfg_;
    UninstallReport& report_;
    const std::string& own_name_;
};

}  // namespace varnel
