// The argument list of the Windows system tool the installer starts: icacls (the Users
// write grant). Platform-independent, so that the exact list is tested on every platform;
// the Windows platform starts the tool with it.
#pragma once

#include <string>
#include <vector>

namespace varnel {

// icacls's arguments that give the local Users group full control of `path`, inherited by
// new files and folders and applied to what is already inside. The group is named by its
// well-known SID: its name is translated on localised Windows ("Пользователи").
std::vector<std::string> icacls_grant_arguments(const std::string& path);

}  // namespace varnel
