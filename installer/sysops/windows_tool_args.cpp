#include "installer/sysops/windows_tool_args.h"

namespace varnel {

std::optional<std::vector<std::string>> taskkill_arguments(
    const std::string& image_name, bool is_own_image_name,
    const std::function<std::vector<std::uint32_t>()>& other_process_ids) {
    std::vector<std::string> args{"/F"};
    const bool wildcard = image_name.find_first_of("*?") != std::string::npos;
    if (!wildcard && !is_own_image_name) {
        args.emplace_back("/IM");
        args.push_back(image_name);
        return args;
    }
    const std::vector<std::uint32_t> ids = other_process_ids();
    if (ids.empty()) return std::nullopt;
    for (const std::uint32_t id : ids) {
        args.emplace_back("/PID");
        args.push_back(std::to_string(id));
    }
    return args;
}

std::vector<std::string> icacls_grant_arguments(const std::string& path) {
    return {path, "/grant", "*S-1-5-32-545:(OI)(CI)F", "/T"};
}

}  // namespace varnel
