// The argument lists of the two Windows system tools the installer starts: taskkill (ending
// running copies of the program) and icacls (the Users write grant). Platform-independent,
// so that the exact lists are tested on every platform; the Windows platform starts the
// tools with them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varnel {

// taskkill's arguments that end every process whose image name is `image_name`, never the
// calling one. taskkill's "/IM" would end the calling process too when its own image has
// that name, and would read '*' and '?' as wildcards: in those two cases the exactly matching
// other processes are named by their ids ("/PID"), from `other_process_ids` (asked only
// then). nullopt when there is nothing to end.
std::optional<std::vector<std::string>> taskkill_arguments(
    const std::string& image_name, bool is_own_image_name,
    const std::function<std::vector<std::uint32_t>()>& other_process_ids);

// icacls's arguments that give the local Users group full control of `path`, inherited by
// new files and folders and applied to what is already inside. The group is named by its
// well-known SID: its name is translated on localised Windows ("Пользователи").
std::vector<std::string> icacls_grant_arguments(const std::string& path);

}  // namespace varnel
