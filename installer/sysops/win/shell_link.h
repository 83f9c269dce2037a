// Writing a shell link (.lnk) through the shell's link object: IShellLinkW for what the link
// holds, IPersistFile to save it. No command text is built.
#pragma once

#include <string>

namespace varnel::win {

// Writes the link file `link_path` (an existing one is replaced) that starts `target` in
// `working_dir`, with the first icon of `icon` unless `icon` is empty. Initialises COM on the
// calling thread for the duration of the call when it is not yet. False on any failure.
bool save_shell_link(const std::wstring& target, const std::wstring& link_path,
                     const std::wstring& working_dir, const std::wstring& icon);

// The target path of the link file `link_path` as stored (not resolved or searched for);
// empty when it cannot be read.
std::wstring read_shell_link_target(const std::wstring& link_path);

}  // namespace varnel::win
