// This machine's platform: POSIX stand-ins for the Windows facilities.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "installer/sysops/platform.h"
#include "installer/sysops/posix/app_icon_png.h"
#include "installer/sysops/posix/desktop_entry.h"
#include "installer/sysops/posix/desktop_entry_reader.h"
#include "installer/sysops/posix/file_transfer.h"
#include "installer/sysops/posix/folder_handle.h"
#include "installer/sysops/posix/folder_listing.h"
#include "installer/sysops/posix/ini_registry.h"
#include "installer/sysops/posix/posix_files.h"
#include "installer/sysops/posix/posix_process.h"

namespace varnel {
namespace {
namespace fs = std::filesystem;

std::optional<std::string> raw_env(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

std::optional<std::string> non_empty_raw_env(const std::string& name) {
    auto v = raw_env(name);
    if (v && v->empty()) return std::nullopt;
    return v;
}

// The XDG data folder: $XDG_DATA_HOME, else ~/.local/share.
std::optional<std::string> xdg_data_home() {
    if (auto xdg = non_empty_raw_env("XDG_DATA_HOME")) return xdg;
    if (auto home = non_empty_raw_env("HOME")) return *home + "/.local/share";
    return std::nullopt;
}

// pkexec runs the program as the administrator; the arguments go as a vector, never through
// a shell.
std::vector<std::string> elevation_command(const ElevatedStart& start) {
    std::vector<std::string> argv{"pkexec"};
    // pkexec clears the environment, and a window needs its display: hand the display
    // variables over through env(1), as NAME=value words. A program path holding '=' would
    // read as one more assignment there, so it goes without them.
    if (start.executable.find('=') == std::string::npos) {
        std::vector<std::string> assignments;
        for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"}) {
            if (auto v = non_empty_raw_env(name)) assignments.push_back(name + ("=" + *v));
        }
        if (!assignments.empty()) {
            argv.emplace_back("/usr/bin/env");
            argv.insert(argv.end(), assignments.begin(), assignments.end());
        }
    }
    argv.push_back(start.executable);
    argv.insert(argv.end(), start.arguments.begin(), start.arguments.end());
    return argv;
}

// Desktops show no icon from a program file: the application icon goes beside the program as
// "<name>.png" (a new file renamed over the name, as the folder may be writable by others).
// Returns its path, or "" when it could not be written (the entry then names no icon).
std::string write_icon_beside(const std::string& program, const std::string& name) {
    const auto slash = program.rfind('/');
    if (slash == std::string::npos) return {};
    const auto png = posix::app_icon_png();
    if (!png) return {};
    const std::string path = program.substr(0, slash + 1) + name + ".png";
    return posix::replace_file_contents(path, *png, 0644) ? path : std::string();
}

class PosixPlatform final : public Platform {
  public:
    bool is_user_admin() override { return ::geteuid() == 0; }

    std::vector<std::string> process_arguments() override {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        if (!in) throw std::runtime_error("cannot read the command line");
        const std::string all((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::string> args;
        std::size_t start = 0;
        while (start < all.size()) {
            const auto end = all.find('\0', start);
            args.push_back(all.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        if (!args.empty()) args.erase(args.begin());  // the program name
        return args;
    }

    std::string executable_path() override {
        std::string path = fs::read_symlink("/proc/self/exe").string();
        // The path it was started from, also after a new file was put there.
        constexpr std::string_view kReplaced = " (deleted)";
        if (path.ends_with(kReplaced)) path.resize(path.size() - kReplaced.size());
        return path;
    }

    bool start_elevated(const ElevatedStart& start) override {
        return posix::spawn_detached(elevation_command(start));
    }

    ElevatedRun run_elevated(const ElevatedStart& start) override {
        const auto status = posix::run_until_exit(elevation_command(start));
        if (!status) return {ElevatedRun::Outcome::NotStarted, 0};
        // pkexec: 126 when the prompt was dismissed, 127 when the rights were not given.
        if (*status == 126 || *status == 127) return {ElevatedRun::Outcome::Refused, *status};
        return {ElevatedRun::Outcome::Finished, *status};
    }

    void exit_process(int code) override {
        std::fflush(nullptr);
        ::_exit(code);
    }

    bool grant_users_full_control(const std::string& path,
                                  std::chrono::milliseconds timeout) override {
        // rwX for the users group on everything inside, and as the default for new entries.
        const auto rc = posix::run_and_wait(
            {"setfacl", "-R", "-m", "g:users:rwX,d:g:users:rwX", "--", path}, timeout);
        return rc && *rc == 0;
    }

    void sleep_for(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(duration);
    }

    std::optional<std::string> get_env(const std::string& name) override {
        if (auto v = raw_env(name)) return v;
        // A Windows folder variable that is unset here stands for its local equivalent.
        if (name == "USERPROFILE") return raw_env("HOME");
        if (name == "LOCALAPPDATA" || name == "APPDATA") return xdg_data_home();
        if (name == "PROGRAMFILES") return std::string("/opt");
        if (name == "PROGRAMDATA") return std::string("/usr/local/share");
        if (name == "TEMP") return non_empty_raw_env("TMPDIR").value_or("/tmp");
        return std::nullopt;
    }

    char path_separator() const override { return '/'; }
    bool is_path_separator(char c) const override { return c == '/'; }
    std::vector<std::string> start_menu_programs_subpath() const override {
        return {"applications"};
    }

    std::string absolute_path(const std::string& path) override {
        if (path.starts_with('/')) return path;
        std::error_code ec;
        const fs::path current = fs::current_path(ec);
        if (ec) return path;
        std::string clean = (current / path).lexically_normal().string();
        // lexically_normal keeps a trailing separator as an empty last part.
        while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
        return clean;
    }

    bool exists(const std::string& path) override {
        std::error_code ec;
        return !path.empty() && fs::exists(path, ec);
    }

    bool is_directory(const std::string& path) override {
        std::error_code ec;
        return !path.empty() && fs::is_directory(path, ec);
    }

    bool is_regular_file(const std::string& path) override {
        std::error_code ec;
        return !path.empty() && fs::is_regular_file(path, ec);
    }

    std::optional<std::uintmax_t> file_size(const std::string& path, std::string& error) override {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        if (!ec) return size;
        error = ec.message();
        return std::nullopt;
    }

    std::vector<DirectoryEntry> list_directory(const std::string& path) override {
        return posix::list_folder(path);
    }

    bool create_directories(const std::string& path, std::string& error) override {
        if (path.empty()) {
            error = std::make_error_code(std::errc::no_such_file_or_directory).message();
            return false;
        }
        return posix::make_folders(path, posix::kFolderMode, error);
    }

    std::unique_ptr<FolderHold> hold_folder(const std::string& path, bool wait,
                                            std::string& error) override {
        return posix::hold_folder(path, wait, error);
    }

    bool replace_file(const std::string& path, std::string_view bytes) override {
        return posix::replace_file_contents(path, bytes, 0644);
    }

    std::unique_ptr<ChunkedFileCopy> open_chunked_copy(const std::string& src,
                                                       const std::string& dst) override {
        return posix::open_chunked_copy(src, dst);
    }

    std::unique_ptr<TreeWriter> make_tree_writer(const std::string& dst_root) override {
        return posix::make_tree_writer(dst_root);
    }

    bool shell_link_icon_beside_program() const override { return true; }
    std::optional<std::string> shell_link_icon_bytes() override { return posix::app_icon_png(); }

    bool write_shell_link(const ShellLink& link) override {
        // An entry the desktop would refuse is not written: it counts as not made.
        if (!posix::desktop_can_start(link)) return false;
        ShellLink entry = link;
        if (!entry.icon.empty()) entry.icon = write_icon_beside(link.target, link.display_name);
        // Desktop entries on a desktop are started only when they are executable.
        return posix::replace_file_contents(link.link_path, posix::make_desktop_entry(entry), 0755);
    }

    std::unique_ptr<RegistryKey> create_registry_key(RegistryRoot root,
                                                     const std::string& path) override {
        return posix::create_ini_key(posix::registry_root_folder(root), path);
    }

    EntryKind entry_kind(const std::string& path) override {
        struct stat st {};
        if (path.empty() || ::lstat(path.c_str(), &st) != 0) return EntryKind::Missing;
        return posix::kind_of_mode(st.st_mode);
    }

    bool remove_file(const std::string& path, std::string& error) override {
        if (::unlink(path.c_str()) == 0) return true;
        error = std::strerror(errno);
        return false;
    }

    bool remove_empty_directory(const std::string& path, std::string& error) override {
        if (::rmdir(path.c_str()) == 0) return true;
        error = std::strerror(errno);
        return false;
    }

    // A running program's file can be unlinked: the process keeps its open image.
    bool running_program_removable() const override { return true; }

    bool same_file(const std::string& a, const std::string& b) override {
        struct stat sa {};
        struct stat sb {};
        return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
               sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }

    bool remove_at_restart(const std::string&, std::string& error) override {
        error = std::strerror(ENOTSUP);
        return false;
    }

    std::optional<std::string> read_shell_link_target(const std::string& link_path) override {
        // A desktop entry is small; anything much larger is not one of ours.
        constexpr std::uintmax_t kLargestEntry = 1 << 20;
        std::error_code ec;
        if (!fs::is_regular_file(fs::symlink_status(link_path, ec)) ||
            fs::file_size(link_path, ec) > kLargestEntry || ec)
            return std::nullopt;
        std::ifstream in(link_path, std::ios::binary);
        if (!in) return std::nullopt;
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        return posix::desktop_entry_program(text);
    }

    RegistryRead read_registry_string(RegistryRoot root, const std::string& path,
                                      const std::string& name, std::string& value) override {
        const posix::IniKeyRead read =
            posix::read_ini_key_checked(posix::registry_root_folder(root), path);
        if (read.status == posix::IniKeyRead::Status::Missing) return RegistryRead::NoKey;
        if (read.status == posix::IniKeyRead::Status::Failed) {
            value = read.error;
            return RegistryRead::Failed;
        }
        for (const posix::RegistryValue& v : read.values) {
            if (v.name == name && v.type == posix::RegistryValue::Type::String) {
                value = v.text;
                return RegistryRead::Found;
            }
        }
        return RegistryRead::NoValue;
    }

    bool delete_registry_key(RegistryRoot root, const std::string& path,
                             std::string& error) override {
        return posix::delete_ini_key(posix::registry_root_folder(root), path, error);
    }

    std::optional<qor::Digest> file_digest(const std::string& path, std::string& error) override {
        return posix::file_digest(path, error);
    }

    std::unique_ptr<FolderHandle> open_folder(const std::string& path,
                                              std::string& error) override {
        return posix::open_folder_handle(path, error);
    }

    bool same_path_text(const std::string& a, const std::string& b) override {
        return normalised(a) == normalised(b);
    }

    // pkexec, looked up in PATH as the start does.
    bool elevation_available() override {
        const std::string path = raw_env("PATH").value_or("/usr/bin:/bin");
        std::size_t start = 0;
        for (;;) {
            const auto end = path.find(':', start);
            std::string folder = path.substr(start, end - start);
            if (folder.empty()) folder = ".";
            const std::string candidate = folder + "/pkexec";
            if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate))
                return true;
            if (end == std::string::npos) return false;
            start = end + 1;
        }
    }

  private:
    // "." parts and doubled or trailing separators dropped; ".." kept (a link may stand before
    // it).
    static std::string normalised(const std::string& path) {
        std::string out;
        std::size_t start = 0;
        while (start <= path.size()) {
            const auto end = std::min(path.find('/', start), path.size());
            const std::string part = path.substr(start, end - start);
            if (!part.empty() && part != ".") out += "/" + part;
            start = end + 1;
        }
        if (!path.starts_with('/')) return out.empty() ? "." : out.substr(1);
        return out.empty() ? "/" : out;
    }
};

}  // namespace

std::unique_ptr<Platform> make_native_platform() { return std::make_unique<PosixPlatform>(); }

}  // namespace varnel
