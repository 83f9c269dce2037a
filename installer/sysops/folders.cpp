// Finding, creating and preparing the folders the installer writes to.
#include <cctype>
#include <cstdio>
#include <mutex>
#include <span>

#include "installer/sysops/path_join.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"

namespace varnel {
namespace {

constexpr std::string_view kPerUserMode = "none";
constexpr std::string_view kGrantMode = "installer_only";
constexpr std::string_view kDefaultProgramFiles = "C:\\Program Files";
constexpr std::chrono::seconds kGrantTimeout{120};
// The desktop folder's names below a profile folder, tried in this order.
constexpr std::string_view kDesktopNames[] = {"Desktop", "Рабочий стол"};

std::mutex g_reporter_mutex;
ErrorReporter g_reporter;

void report_error(const std::string& title, const std::string& message) {
    ErrorReporter reporter;
    {
        std::lock_guard lock(g_reporter_mutex);
        reporter = g_reporter;
    }
    if (reporter) {
        reporter(title, message);
    } else {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    }
}

// The variable's value when it is set and not empty.
std::optional<std::string> non_empty_env(Platform& p, const std::string& name) {
    auto value = p.get_env(name);
    if (value && value->empty()) return std::nullopt;
    return value;
}

}  // namespace

void set_error_reporter(ErrorReporter reporter) {
    std::lock_guard lock(g_reporter_mutex);
    g_reporter = std::move(reporter);
}

std::string get_default_install_dir(const Config& cfg) {
    Platform& p = platform();
    if (cfg.admin_mode == kPerUserMode) {
        std::string base;
        if (auto local = non_empty_env(p, "LOCALAPPDATA")) {
            base = *local;
        } else {
            base = join_path(p, p.get_env("USERPROFILE").value_or(""), {"AppData", "Local"});
        }
        return join_path(p, base, {"Programs", cfg.app_name});
    }
    // Only an unset PROGRAMFILES falls back; a set but empty value is used as it is.
    const std::string program_files =
        p.get_env("PROGRAMFILES").value_or(std::string(kDefaultProgramFiles));
    return join_path(p, program_files, cfg.app_name);
}

bool ensure_directory(const std::string& path) {
    std::string error;
    bool ok = false;
    try {
        // Control characters cannot stand in a Windows path and desktop entries forbid them;
        // POSIX would take them, so they are refused here on every platform.
        if (has_control_character(path))
            error = "The folder name contains a control character.";
        else
            ok = platform().create_directories(path, error);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown error";
    }
    if (ok) return true;
    report_error("Error", "Could not create folder:\n" + path + "\n\n" + error);
    return false;
}

std::span<const std::string_view> desktop_folder_names() { return kDesktopNames; }

std::vector<std::string> start_menu_folder_parts(const Config& cfg) {
    std::vector<std::string> parts = platform().start_menu_programs_subpath();
    parts.push_back(cfg.app_name);
    return parts;
}

bool is_root_folder(const std::string& path) {
    Platform& p = platform();
    std::string clean = path;
    // Trailing separators and "." parts say nothing more.
    for (;;) {
        if (!clean.empty() && p.is_path_separator(clean.back())) {
            clean.pop_back();
        } else if (clean.size() >= 2 && clean.back() == '.' &&
                   p.is_path_separator(clean[clean.size() - 2])) {
            clean.resize(clean.size() - 2);
        } else {
            break;
        }
    }
    const bool windows = p.path_separator() == '\\';
    const bool absolute = !path.empty() && p.is_path_separator(path.front());
    if (!windows) return (absolute && clean.empty()) || p.same_file(path, "/");
    const bool drive =
        clean.size() >= 2 && clean[1] == ':' && std::isalpha(static_cast<unsigned char>(clean[0]));
    if (drive && clean.size() == 2) return true;
    if (drive) return p.same_file(path, clean.substr(0, 2) + "\\");
    // A share: two separators, the server, one separator, the share, and nothing more.
    if (clean.size() > 2 && p.is_path_separator(clean[0]) && p.is_path_separator(clean[1])) {
        int parts = 0;
        bool in_part = false;
        for (std::size_t i = 2; i < clean.size(); ++i) {
            const bool sep = p.is_path_separator(clean[i]);
            if (!sep && !in_part) ++parts;
            in_part = !sep;
        }
        return parts <= 2;
    }
    return absolute && clean.empty();
}

std::string find_desktop_path(const Config& cfg) {
    Platform& p = platform();
    const std::string pub = p.get_env("PUBLIC").value_or("");
    const std::string user = p.get_env("USERPROFILE").value_or("");
    const std::string roots[2] = {cfg.admin_mode == kPerUserMode ? user : pub,
                                  cfg.admin_mode == kPerUserMode ? pub : user};
    for (const std::string& root : roots) {
        if (root.empty()) continue;
        for (std::string_view name : kDesktopNames) {
            std::string candidate = join_path(p, root, name);
            if (p.is_directory(candidate)) return candidate;
        }
    }
    return {};
}

std::string find_start_menu_path(const Config& cfg) {
    Platform& p = platform();
    std::optional<std::string> base;
    if (cfg.admin_mode == kPerUserMode) {
        base = p.get_env("APPDATA");
    } else {
        base = non_empty_env(p, "PROGRAMDATA");
        if (!base) base = p.get_env("APPDATA");
    }
    if (!base || base->empty()) return {};
    std::string path = *base;
    for (const std::string& part : start_menu_folder_parts(cfg)) path = join_path(p, path, part);
    return path;
}

void grant_users_write_access(const std::string& path, const Config& cfg) {
    if (cfg.admin_mode != kGrantMode) return;
    if (!cfg.grant_folder_write) return;
    try {
        (void)platform().grant_users_full_control(path, kGrantTimeout);
    } catch (...) {
        // The grant is optional; the installation goes on without it.
    }
}

void safe_unlink(const std::string& path) {
    try {
        Platform& p = platform();
        // A link goes as a link, dangling or not, and is never followed: left in place, a
        // later write at this path would land wherever it points.
        std::string ignored;
        if (!path.empty() && (p.is_link(path) || p.is_regular_file(path)))
            (void)p.remove_file(path, ignored);
    } catch (...) {
        // A file that cannot be deleted stays.
    }
}

}  // namespace varnel
