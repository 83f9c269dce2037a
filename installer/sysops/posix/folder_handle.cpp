/*
 * Gives the installer's folder operations a POSIX form in which every name is reached relative to
 * one folder descriptor opened without following links. open_folder_handle opens the starting
 * folder; PosixFolder then lists, inspects, reads and removes plain names inside it, and opens
 * subfolders as new handles with their own descriptors. Most operations report failure by their
 * return value, several with an error text; list throws std::system_error.
 */
#include "installer/sysops/posix/folder_handle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "installer/sysops/posix/desktop_entry_reader.h"
#include "installer/sysops/posix/folder_listing.h"
#include "installer/sysops/posix/posix_files.h"
#include "installer/sysops/posix/posix_process.h"
#include "installer/sysops/posix/unique_fd.h"

namespace varnel::posix {
namespace {

// A desktop entry is small; anything much larger is not one of ours.
constexpr std::uintmax_t kLargestShortcut = 1 << 20;

std::string system_text(int code) { return std::strerror(code); }

// A name directly in the folder: no separator, not "." or "..".
bool plain_name(const std::string& name) {
    // Rejecting '/' and the dot names keeps every *at call below on an entry of this very folder:
    // "a/b" or ".." would reach elsewhere.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The reason an open with O_NOFOLLOW failed, in words that say a link was refused (with
// O_DIRECTORY a link gives ENOTDIR, not ELOOP: what stands at `name` in `dir` tells).
std::string open_error(int code, const char* kind, int dir, const std::string& name) {
    struct stat st {};
    // ELOOP is a link refused outright; ENOTDIR is a link only when the entry itself, looked at
    // without following, is one; otherwise ENOTDIR means a file or such stands there.
    const bool link =
        code == ELOOP ||
        (code == ENOTDIR && ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISLNK(st.st_mode));
    if (link) return std::string("a link stands in place of the ") + kind;
    if (code == ENOTDIR) return std::string("no folder stands there");
    return system_text(code);
}

// Lookups go through fd_; path_ serves only for path(), messages, still_at_path and naming
// subfolders.
class PosixFolder final : public FolderHandle {
  public:
    PosixFolder(UniqueFd fd, std::string path) : held_(std::move(fd)), path_(std::move(path)) {}

    const std::string& path() const override { return path_; }

    EntryKind entry_kind(const std::string& name) override {
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW reports a link as a link; a bad name or a failed lookup both count
        // as Missing.
        if (!plain_name(name) || ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryKind::Missing;
        return kind_of_mode(st.st_mode);
    }

    std::vector<DirectoryEntry> list() override {
        // A second descriptor of the same folder: closedir closes it, not ours.
        UniqueFd copy(::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!copy.valid()) throw std::system_error(errno, std::generic_category(), path_);
        DIR* dir = ::fdopendir(copy.get());
        if (dir == nullptr) throw std::system_error(errno, std::generic_category(), path_);
        copy.release();  // closed with `dir`
        std::vector<DirectoryEntry> entries;
        for (;;) {
            // errno is cleared before each readdir, since a null result means either the end or an
            // error and only errno tells them apart.
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (entry == nullptr) break;
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            // Each kind is looked up afresh, so an entry removed after readdir listed it appears
            // as Missing.
            entries.push_back({name, entry_kind(name)});
        }
        const int code = errno;
        ::closedir(dir);
        if (code != 0) throw std::system_error(code, std::generic_category(), path_);
        return entries;
    }

    std::unique_ptr<FolderHandle> open_folder(const std::string& name,
                                              std::string& error) override {
        if (!plain_name(name)) {
            error = "not a name inside the folder";
            return nullptr;
        }
        // O_NOFOLLOW with O_DIRECTORY refuses a link in the name's place; open_error then tells a
        // link from a plain file.
        UniqueFd fd(::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.valid()) {
            error = open_error(errno, "folder", fd_, name);
            return nullptr;
        }
        return std::make_unique<PosixFolder>(std::move(fd), path_ + "/" + name);
    }

    std::optional<std::uintmax_t> file_size(const std::string& name) override {
        struct stat st {};
        if (!plain_name(name) || ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            return std::nullopt;
        return static_cast<std::uintmax_t>(st.st_size);
    }

    // True when path_ still names, without following a final link, the very folder held open,
    // compared by device and inode; a folder renamed or replaced since the open gives false.
    bool still_at_path() override {
        struct stat held {};
        struct stat there {};
        return ::fstat(fd_, &held) == 0 && ::lstat(path_.c_str(), &there) == 0 &&
               S_ISDIR(there.st_mode) && held.st_dev == there.st_dev && held.st_ino == there.st_ino;
    }

    bool end_processes_of_program(const std::string& name) override {
        return posix::end_processes_of_program(fd_, name);
    }

    bool is_running_program(const std::string& name) override {
        struct stat own {};
        struct stat here {};
        // /proc/self/exe resolves to this process's own program, so matching device and inode tell
        // whether `name` is that file; a hard link to it also matches.
        return plain_name(name) && ::stat("/proc/self/exe", &own) == 0 &&
               ::fstatat(fd_, name.c_str(), &here, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISREG(here.st_mode) && own.st_dev == here.st_dev && own.st_ino == here.st_ino;
    }

    bool remove_file(const std::string& name, std::string& error) override {
        if (!plain_name(name)) {
            error = "not a name inside the folder";
            return false;
        }
        if (::unlinkat(fd_, name.c_str(), 0) == 0) return true;
        error = system_text(errno);
        return false;
    }

    bool remove_folder(const std::string& name, std::string& error) override {
        if (!plain_name(name)) {
            error = "not a name inside the folder";
            return false;
        }
        // AT_REMOVEDIR removes a folder only; a link standing there fails with ENOTDIR.
        if (::unlinkat(fd_, name.c_str(), AT_REMOVEDIR) == 0) return true;
        error = system_text(errno);
        return false;
    }

    // Creating or removing entries needs write and search permission on the folder; AT_EACCESS
    // checks them with the effective user and group ids.
    bool writable() override { return ::faccessat(fd_, ".", W_OK | X_OK, AT_EACCESS) == 0; }

    std::optional<std::string> shortcut_target(const std::string& name) override {
        std::string error;
        // A failure to read and an entry without a readable Exec both give nullopt.
        const auto text = read_file(name, kLargestShortcut, error);
        if (!text) return std::nullopt;
        return desktop_entry_program(*text);
    }

    // Reads the regular file `name` in chunks. O_NONBLOCK: a FIFO planted there never blocks
    // the open; it is then refused as no regular file.
    bool read_chunks(const std::string& name, std::uintmax_t limit, std::string& error,
                     const ChunkSink& sink) override {
        if (!plain_name(name)) {
            error = "not a name inside the folder";
            return false;
        }
        const UniqueFd file(
            ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!file.valid()) {
            error = open_error(errno, "file", fd_, name);
            return false;
        }
        struct stat st {};
        if (::fstat(file.get(), &st) != 0) {
            error = system_text(errno);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            error = S_ISDIR(st.st_mode) ? "a folder stands there" : "not a regular file";
            return false;
        }
        // The size is checked before any reading, so a file over `limit` is refused without being
        // read.
        if (static_cast<std::uintmax_t>(st.st_size) > limit) {
            error = "larger than expected";
            return false;
        }
        return read_to_end(file.get(), error, sink);
    }

  private:
    const UniqueFd held_;
    // Declared after held_, so it is initialised from the descriptor already moved in; with the
    // two members swapped it would read held_ before it is made.
    const int fd_ = held_.get();  // the folder, open for this handle's life
    std::string path_;
};

}  // namespace

std::unique_ptr<FolderHandle> open_folder_handle(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = system_text(ENOENT);
        return nullptr;
    }
    // A trailing separator would make O_NOFOLLOW follow a link standing at the last name.
    std::string clean = path;
    while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
    UniqueFd fd(::open(clean.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        // AT_FDCWD lets open_error look up `clean` just as the open did, from the current folder
        // or absolutely.
        error = open_error(errno, "folder", AT_FDCWD, clean);
        return nullptr;
    }
    return std::make_unique<PosixFolder>(std::move(fd), clean);
}

}  // namespace varnel::posix
