// The uninstaller's texts: its question, the titles of its boxes, the box of a folder that
// is not an installation, the boxes about administrator rights, and the closing summary of a
// removal's report.
#pragma once

#include <string>

#include "installer/sysops/config.h"
#include "installer/sysops/uninstall_recognition.h"
#include "installer/sysops/uninstall_removal.h"

namespace varnel {

// The uninstaller's question, its window titles and its closing message.
std::string uninstall_question_title(const Config& cfg = shipped_config());
std::string uninstall_question(const std::string& install_dir,
                               const Config& cfg = shipped_config());
std::string uninstall_summary_title();
// The closing box's title for `report`: "Uninstall finished", or a title saying it stopped.
std::string uninstall_summary_title(const UninstallReport& report,
                                    const Config& cfg = shipped_config());
// The one box of a folder that is not an installation: nothing was removed.
std::string not_installation_title(const Config& cfg = shipped_config());
std::string not_installation_message(const InstallationCheck& check,
                                     const Config& cfg = shipped_config());
// The box shown when the folder needs administrator rights that could not be had:
// `tool_missing` when there is no way to ask, else the request was refused or failed.
std::string rights_needed_message(const std::string& install_dir, bool tool_missing,
                                  const Config& cfg = shipped_config());
// The box shown when the elevated run was refused: the rights were not given.
std::string rights_refused_message(const std::string& install_dir,
                                   const Config& cfg = shipped_config());
std::string uninstall_summary(const UninstallReport& report, const Config& cfg = shipped_config());

// Whether the summary reports anything that could not be removed (or read), or nothing was
// removed because the folder is not an installation.
bool uninstall_incomplete(const UninstallReport& report);

}  // namespace varnel
