// An in-memory platform for tests: environment, files and folders, registry, and a record
// of every started process, kill, grant, sleep and exit. Windows-style by default (paths
// such as C:\Program Files, '\' joins, '/' also a separator). Free of Qt and of any real
// system access.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "installer/sysops/platform.h"

namespace varnel::testing {

// One registry value write, as the fake saw it.
struct RegistryWrite {
    RegistryRoot root = RegistryRoot::LocalMachine;
    std::string key;
    std::string name;
    bool is_dword = false;
    std::string text;
    std::uint32_t dword = 0;
    bool operator==(const RegistryWrite&) const = default;
};

class FakePlatform final : public Platform {
  public:
    FakePlatform();

    // --- settings and records --------------------------------------------------------
    bool admin = false;
    bool admin_throws = false;
    std::vector<std::string> arguments;  // after the program name
    bool arguments_throw = false;
    std::string own_executable = "C:\\Users\\user\\Downloads\\varnel.exe";
    bool elevated_start_succeeds = true;
    ElevatedRun elevated_run{ElevatedRun::Outcome::Finished, 0};  // what run_elevated answers
    std::vector<ElevatedStart> elevated_starts;
    std::vector<int> exit_codes;
    bool kill_can_run = true;
    bool kill_throws = false;
    // The program paths whose processes were ended (folder path, separator, name).
    std::vector<std::string> kills;
    bool grant_succeeds = true;
    bool grant_throws = false;
    std::vector<std::pair<std::string, std::chrono::milliseconds>> grants;
    std::vector<std::chrono::milliseconds> sleeps;
    // Every call that changes something, in order ("mkdir <p>", "write <p>", "replace <p>",
    // "copy <destination>", "remove <p>", "link <p>", "key <k>", "set <name>", "kill <n>", "sleep
    // <ms>", "elevate <exe>", "exit <code>", "grant <p>", "hold <p>", "wait for <p>").
    std::vector<std::string> events;
    // Folders that another installer holds: a hold without waiting is refused, one that waits
    // is given (the other installer has ended by then).
    std::set<std::string> folders_held_elsewhere;
    std::unique_ptr<FolderHold> hold_folder(const std::string& path, bool wait,
                                            std::string& error) override {
        (void)error;
        events.push_back((wait ? "wait for " : "hold ") + path);
        if (!wait && folders_held_elsewhere.count(path)) return nullptr;
        return std::make_unique<FolderHold>();
    }

    std::map<std::string, std::string> env;                     // absent: unset
    std::string current_folder = "C:\\Users\\user\\Downloads";  // relative paths start here
    bool windows_style = true;

    // Folders and files. Listing returns entries in the order they were made.
    std::set<std::string> unlistable;                   // list_directory throws
    std::map<std::string, std::string> mkdir_failures;  // path -> the system's error text
    // Writes, replaces and copies onto these paths always fail.
    std::set<std::string> unwritable;
    std::set<std::string> unreadable;  // file_size fails, and so does a copy from them
    int failing_writes = 0;            // the next N writes, replaces or copies fail
    // Sees (and may change) the bytes of every write, replace or copy as they are stored: a
    // disk that loses a write.
    std::function<void(const std::string& path, std::string& bytes)> after_store;
    std::set<std::string> undeletable;
    // Symbolic links standing in the file system: link path -> the path it points at (which
    // may be missing: a dangling link). entry_kind reports them as Link; the checks follow
    // them; replace_file and removal take the link itself away; a folder
    // holding one is not empty.
    std::map<std::string, std::string> planted_links;
    void add_dir(const std::string& path);  // with its parents
    void add_file(const std::string& path, const std::string& bytes = "x");
    std::optional<std::string> file(const std::string& path) const;

    // Links.
    bool link_write_succeeds = true;
    bool link_leaves_file = true;  // a reported success that leaves no file, when false
    std::vector<ShellLink> links;

    // Registry.
    bool key_create_fails = false;
    std::optional<std::size_t> failing_registry_write;  // 0-based index among value writes
    // Counts the value writes from 0 again (for failing_registry_write).
    void reset_registry_write_count() { registry_write_count_ = 0; }
    std::vector<std::pair<RegistryRoot, std::string>> keys_created;
    std::vector<RegistryWrite> registry_writes;  // successful ones, in order
    // The keys as they stand: (root, key) -> value name -> data (dwords as decimal text).
    std::map<std::pair<RegistryRoot, std::string>, std::map<std::string, std::string>> registry;
    std::set<std::pair<RegistryRoot, std::string>> undeletable_keys;
    std::vector<std::pair<RegistryRoot, std::string>> keys_deleted;

    // Removal.
    bool program_removable_while_running = false;  // Windows: the running image is locked
    bool restart_removal_succeeds = true;
    std::vector<std::string> restart_removals;  // scheduled for the next restart, in order

    // --- Platform ----------------------------------------------------------------------
    bool is_user_admin() override;
    std::vector<std::string> process_arguments() override;
    std::string executable_path() override { return own_executable; }
    bool start_elevated(const ElevatedStart& start) override;
    void exit_process(int code) override;
    ElevatedRun run_elevated(const ElevatedStart& start) override;
    bool end_processes_of_program(FolderHandle& folder, const std::string& name) override;
    bool grant_users_full_control(const std::string& path,
                                  std::chrono::milliseconds timeout) override;
    void sleep_for(std::chrono::milliseconds duration) override;
    std::optional<std::string> get_env(const std::string& name) override;
    char path_separator() const override { return windows_style ? '\\' : '/'; }
    bool is_path_separator(char c) const override {
        return c == '/' || (windows_style && c == '\\');
    }
    std::vector<std::string> start_menu_programs_subpath() const override;
    std::string absolute_path(const std::string& path) override;
    bool exists(const std::string& path) override;
    bool is_directory(const std::string& path) override;
    bool is_regular_file(const std::string& path) override;
    std::optional<std::uintmax_t> file_size(const std::string& path, std::string& error) override;
    std::vector<DirectoryEntry> list_directory(const std::string& path) override;
    bool create_directories(const std::string& path, std::string& error) override;
    bool remove_file(const std::string& path, std::string& error) override;
    bool replace_file(const std::string& path, std::string_view bytes) override;
    std::unique_ptr<ChunkedFileCopy> open_chunked_copy(const std::string& src,
                                                       const std::string& dst) override;
    std::unique_ptr<TreeWriter> make_tree_writer(const std::string& dst_root) override;
    bool write_shell_link(const ShellLink& link) override;
    bool shell_link_icon_beside_program() const override { return false; }
    std::unique_ptr<RegistryKey> create_registry_key(RegistryRoot root,
                                                     const std::string& path) override;
    EntryKind entry_kind(const std::string& path) override;
    bool remove_empty_directory(const std::string& path, std::string& error) override;
    bool running_program_removable() const override { return program_removable_while_running; }
    // Pairs of paths that name one file (both orders); otherwise only equal text does.
    std::set<std::pair<std::string, std::string>> same_files;
    bool same_file(const std::string& a, const std::string& b) override {
        return exists(a) && (a == b || same_files.count({a, b}) || same_files.count({b, a}));
    }
    bool remove_at_restart(const std::string& path, std::string& error) override;
    std::optional<std::string> read_shell_link_target(const std::string& link_path) override;
    RegistryRead read_registry_string(RegistryRoot root, const std::string& path,
                                      const std::string& name, std::string& value) override;
    bool delete_registry_key(RegistryRoot root, const std::string& path,
                             std::string& error) override;

    // --- this installation only -----------------------------------------------------------
    // The file the running program's image is (is_running_program); own_executable when empty.
    std::string running_image;
    std::set<std::string> unwritable_folders;  // FolderHandle::writable is false for these
    // Called by FolderHandle::still_at_path before it answers (a test swaps the folder there).
    std::function<void()> before_folder_check;
    bool elevation_tool = true;  // elevation_available
    // read_registry_string answers Failed with this text for these keys.
    std::map<std::pair<RegistryRoot, std::string>, std::string> unreadable_keys;
    std::unique_ptr<FolderHandle> open_folder(const std::string& path, std::string& error) override;
    bool same_path_text(const std::string& a, const std::string& b) override;
    bool elevation_available() override { return elevation_tool; }
    std::optional<qor::Digest> file_digest(const std::string& path, std::string& error) override;

    // Used by the fake's registry keys.
    bool record_registry_write(RegistryWrite write);

  private:
    class ChunkedCopy;
    class Folder;
    class Writer;

    // The bytes of the file at `path` (through a link), for a copy; throws when unreadable.
    const std::string& copy_source(const std::string& path);
    std::string strip_trailing_separators(const std::string& path) const;
    std::string parent_of(const std::string& path) const;
    bool make_dirs(const std::string& path, std::string& error);
    bool store_file(const std::string& path, std::string_view bytes, const char* event);
    // Stores as a new file renamed over the name: a link standing there goes, its target stays.
    bool store_over_link(const std::string& path, std::string_view bytes, const char* event);
    // The name of the new file that a copy onto `path` writes before renaming it.
    std::string temporary_beside(const std::string& path) const;
    void drop_file(const std::string& path);
    // Where `path` leads once every planted link on the way is followed.
    const std::string& followed(const std::string& path) const;

    std::set<std::string> dirs_;
    std::map<std::string, std::string> files_;
    std::vector<std::string> order_;  // creation order of folders and files
    std::size_t registry_write_count_ = 0;
};

}  // namespace varnel::testing
