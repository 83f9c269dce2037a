// The machine's own platform with two things held back for tests: ending running copies of
// the program is only recorded, and sleeps are
// recorded and shortened, so that the worker's pauses and retry waits can be checked by value
// without being waited out. Everything else (files, environment, links, registry) is real,
// pointed at temporary folders by the test's environment.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "installer/sysops/platform.h"

namespace varnel::testing {

// Forwards each call to a native platform it owns, except those that would act outside the test:
// elevation, process exit, ending programs and granting permissions return at once without acting,
// and sleeps are logged and shortened. Both logs share one mutex because the worker thread appends
// to them while the test thread reads them.
class QuietPlatform final : public Platform {
  public:
    QuietPlatform() : real_(make_native_platform()) {}

    // Returns a copy taken under the lock, so a test can read it while the worker still appends;
    // each entry is the folder's path, a slash and the program name.
    std::vector<std::string> kills() const {
        std::lock_guard lock(mutex_);
        return kills_;
    }
    // Entries are the requested durations, not the shortened ones actually slept.
    std::vector<std::chrono::milliseconds> sleeps() const {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }
    // How much of each requested sleep is really slept.
    int sleep_divisor = 20;
    // Called on the sleeping thread with each requested sleep, before it is slept.
    std::function<void(std::chrono::milliseconds)> on_sleep;

    bool is_user_admin() override { return real_->is_user_admin(); }
    std::vector<std::string> process_arguments() override { return real_->process_arguments(); }
    std::string executable_path() override { return real_->executable_path(); }
    // Always reports failure and launches nothing.
    bool start_elevated(const ElevatedStart&) override { return false; }
    // Does nothing, so a request to end the process returns to its caller instead of ending the
    // test run.
    void exit_process(int) override {}
    ElevatedRun run_elevated(const ElevatedStart&) override { return {}; }
    // Only records the path for kills() and reports success; no process is touched.
    bool end_processes_of_program(FolderHandle& folder, const std::string& name) override {
        std::lock_guard lock(mutex_);
        kills_.push_back(folder.path() + "/" + name);
        return true;
    }
    // Reports success without changing any permissions; the timeout is ignored.
    bool grant_users_full_control(const std::string&, std::chrono::milliseconds) override {
        return true;
    }
    void sleep_for(std::chrono::milliseconds duration) override {
        {
            // The lock covers only the append and is released before the callback and the wait, so
            // an on_sleep that calls sleeps() does not block on the same mutex.
            std::lock_guard lock(mutex_);
            sleeps_.push_back(duration);
        }
        // Runs on the sleeping thread before the wait, so a test can act at the exact moment of a
        // pause.
        if (on_sleep) on_sleep(duration);
        // Integer division: with the default divisor of 20, a 1000 ms request sleeps 50 ms, and
        // any request under 20 ms sleeps 0 ms.
        real_->sleep_for(duration / sleep_divisor);
    }
    // From here on every call goes straight to the real platform, so files, environment, links and
    // registry behave for real, below whatever folders the environment points to.
    std::optional<std::string> get_env(const std::string& name) override {
        return real_->get_env(name);
    }
    char path_separator() const override { return real_->path_separator(); }
    bool is_path_separator(char c) const override { return real_->is_path_separator(c); }
    std::vector<std::string> start_menu_programs_subpath() const override {
        return real_->start_menu_programs_subpath();
    }
    std::string absolute_path(const std::string& path) override {
        return real_->absolute_path(path);
    }
    bool exists(const std::string& path) override { return real_->exists(path); }
    bool is_directory(const std::string& path) override { return real_->is_directory(path); }
    bool is_regular_file(const std::string& path) override { return real_->is_regular_file(path); }
    std::optional<std::uintmax_t> file_size(const std::string& path, std::string& error) override {
        return real_->file_size(path, error);
    }
    std::vector<DirectoryEntry> list_directory(const std::string& path) override {
        return real_->list_directory(path);
    }
    bool create_directories(const std::string& path, std::string& error) override {
        return real_->create_directories(path, error);
    }
    bool remove_file(const std::string& path, std::string& error) override {
        return real_->remove_file(path, error);
    }
    bool replace_file(const std::string& path, std::string_view bytes) override {
        return real_->replace_file(path, bytes);
    }
    std::unique_ptr<ChunkedFileCopy> open_chunked_copy(const std::string& src,
                                                       const std::string& dst) override {
        return real_->open_chunked_copy(src, dst);
    }
    std::optional<qor::Digest> file_digest(const std::string& path, std::string& error) override {
        return real_->file_digest(path, error);
    }
    std::unique_ptr<TreeWriter> make_tree_writer(const std::string& dst_root) override {
        return real_->make_tree_writer(dst_root);
    }
    bool write_shell_link(const ShellLink& link) override { return real_->write_shell_link(link); }
    bool shell_link_icon_beside_program() const override {
        return real_->shell_link_icon_beside_program();
    }
    std::optional<std::string> shell_link_icon_bytes() override {
        return real_->shell_link_icon_bytes();
    }
    std::unique_ptr<RegistryKey> create_registry_key(RegistryRoot root,
                                                     const std::string& path) override {
        return real_->create_registry_key(root, path);
    }
    EntryKind entry_kind(const std::string& path) override { return real_->entry_kind(path); }
    bool remove_empty_directory(const std::string& path, std::string& error) override {
        return real_->remove_empty_directory(path, error);
    }
    bool running_program_removable() const override { return real_->running_program_removable(); }
    bool same_file(const std::string& a, const std::string& b) override {
        return real_->same_file(a, b);
    }
    bool remove_at_restart(const std::string& path, std::string& error) override {
        return real_->remove_at_restart(path, error);
    }
    std::optional<std::string> read_shell_link_target(const std::string& link_path) override {
        return real_->read_shell_link_target(link_path);
    }
    RegistryRead read_registry_string(RegistryRoot root, const std::string& path,
                                      const std::string& name, std::string& value) override {
        return real_->read_registry_string(root, path, name, value);
    }
    bool delete_registry_key(RegistryRoot root, const std::string& path,
                             std::string& error) override {
        return real_->delete_registry_key(root, path, error);
    }
    std::unique_ptr<FolderHandle> open_folder(const std::string& path,
                                              std::string& error) override {
        return real_->open_folder(path, error);
    }
    bool same_path_text(const std::string& a, const std::string& b) override {
        return real_->same_path_text(a, b);
    }
    bool elevation_available() override { return real_->elevation_available(); }

  private:
    // Created in the constructor; every forwarded call goes through it, and it lives as long as
    // this object.
    std::unique_ptr<Platform> real_;
    // Mutable so that the const readers kills() and sleeps() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> kills_;
    std::vector<std::chrono::milliseconds> sleeps_;
};

}  // namespace varnel::testing
