// The fake's folder handles: a folder named by its path, walked without following a link.
#include <algorithm>
#include <stdexcept>

#include "installer/sysops/path_join.h"
#include "installer/sysops/testing/fake_platform.h"

namespace varnel::testing {

// A folder of the fake, named by its path; every entry is looked at without following a link.
class FakePlatform::Folder final : public FolderHandle {
  public:
    Folder(FakePlatform& owner, std::string path) : owner_(owner), path_(std::move(path)) {}

    const std::string& path() const override { return path_; }
    // The child path is checked as text with no link followed, so a planted link at that name
    // answers Link even when it points at a folder.
    EntryKind entry_kind(const std::string& name) override {
        return owner_.entry_kind(child(name));
    }
    std::vector<DirectoryEntry> list() override { return owner_.list_directory(path_); }
    std::unique_ptr<FolderHandle> open_folder(const std::string& name,
                                              std::string& error) override {
        return owner_.open_folder(child(name), error);
    }
    // Checks run in order: kind (a link or folder fails even if readable), then unreadable, then
    // size against limit; a size equal to limit passes, and the sink gets the whole content in one
    // call.
    bool read_chunks(const std::string& name, std::uintmax_t limit, std::string& error,
                     const ChunkSink& sink) override {
        const std::string path = child(name);
        if (owner_.entry_kind(path) != EntryKind::File) {
            error = "not a regular file";
            return false;
        }
        if (owner_.unreadable.count(path)) {
            error = "Access is denied.";
            return false;
        }
        const std::string& bytes = owner_.files_.at(path);
        if (bytes.size() > limit) {
            error = "larger than expected";
            return false;
        }
        sink(bytes.data(), bytes.size());
        return true;
    }
    // Empty for anything but a plain file, a link to a file included; the unreadable set is not
    // consulted here.
    std::optional<std::uintmax_t> file_size(const std::string& name) override {
        const std::string path = child(name);
        if (owner_.entry_kind(path) != EntryKind::File) return std::nullopt;
        return owner_.files_.at(path).size();
    }
    // The hook runs first so a test can swap or remove the folder between opening it and this
    // check.
    bool still_at_path() override {
        if (owner_.before_folder_check) owner_.before_folder_check();
        return owner_.entry_kind(path_) == EntryKind::Folder;
    }
    bool end_processes_of_program(const std::string& name) override {
        return owner_.end_processes_of_program(*this, name);
    }
    // Compares the full child path as text with running_image, or own_executable when that is
    // empty; a link at that name never matches.
    bool is_running_program(const std::string& name) override {
        const std::string& image =
            owner_.running_image.empty() ? owner_.own_executable : owner_.running_image;
        return owner_.entry_kind(child(name)) == EntryKind::File && child(name) == image;
    }
    // A folder at the name is refused here; a file or link goes to the owner, which takes a link
    // itself away.
    bool remove_file(const std::string& name, std::string& error) override {
        const std::string path = child(name);
        if (owner_.entry_kind(path) == EntryKind::Folder) {
            error = "Access is denied.";
            return false;
        }
        return owner_.remove_file(path, error);
    }
    // Only a real folder is passed on; a link to a folder is refused, so removal never reaches
    // through a link.
    bool remove_folder(const std::string& name, std::string& error) override {
        const std::string path = child(name);
        if (owner_.entry_kind(path) != EntryKind::Folder) {
            error = "The directory name is invalid.";
            return false;
        }
        return owner_.remove_empty_directory(path, error);
    }
    bool writable() override { return !owner_.unwritable_folders.count(path_); }
    std::optional<std::string> shortcut_target(const std::string& name) override {
        if (owner_.entry_kind(child(name)) != EntryKind::File) return std::nullopt;
        return owner_.read_shell_link_target(child(name));
    }

  private:
    std::string child(const std::string& name) const {
        return path_ + owner_.path_separator() + name;
    }

    FakePlatform& owner_;
    std::string path_;
};

std::unique_ptr<FolderHandle> FakePlatform::open_folder(const std::string& path,
                                                        std::string& error) {
    const std::string dir = strip_trailing_separators(path);
    if (planted_links.count(dir)) {
        error = "a link stands in place of the folder";
        return nullptr;
    }
    if (!dirs_.count(dir)) {
        error = files_.count(dir) ? "no folder stands there"
                                  : "The system cannot find the path specified.";
        return nullptr;
    }
    return std::make_unique<Folder>(*this, dir);
}

}  // namespace varnel::testing
