#include "installer/ui/unpack_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace varnel {
namespace {

constexpr std::string_view kPrefix = "varnel-";
constexpr std::size_t kSuffixLength = 6;  // mkdtemp's XXXXXX

bool is_unpack_folder_name(std::string_view name) {
    return name.size() == kPrefix.size() + kSuffixLength && name.starts_with(kPrefix);
}

// Empties the open folder `fd` (its sub-folders entered without following links) and closes it.
void remove_contents(int fd) {
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    for (const std::string& name : names) {
        if (::unlinkat(fd, name.c_str(), 0) == 0 || errno != EISDIR) continue;
        const int child =
            ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) remove_contents(child);
        ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
    ::closedir(dir);
}

// The temporary folder itself, locked while folders below it are swept or made. Only runs of
// this installer take that lock, each for a moment.
class TemporaryFolderLock {
  public:
    explicit TemporaryFolderLock(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~TemporaryFolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

  private:
    int fd_;
};

int sweep_below(int parent_fd) {
    const int listing_fd = ::openat(parent_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing_fd >= 0 ? ::fdopendir(listing_fd) : nullptr;
    if (dir == nullptr) {
        if (listing_fd >= 0) ::close(listing_fd);
        return 0;
    }
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir)) {
        if (is_unpack_folder_name(entry->d_name)) candidates.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : candidates) {
        const int fd =
            ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // Only this user's own folders; a lock that is held belongs to a run still going.
        if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() ||
            ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        remove_contents(fd);
        if (::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) == 0) ++removed;
    }
    return removed;
}

}  // namespace

int sweep_abandoned_unpack_folders(const std::string& temporary_folder) {
    const TemporaryFolderLock held(temporary_folder);
    return held.fd() >= 0 ? sweep_below(held.fd()) : 0;
}

UnpackFolder::UnpackFolder(const std::string& temporary_folder) {
    const TemporaryFolderLock held(temporary_folder);
    if (held.fd() >= 0) sweep_below(held.fd());
    std::string templ = temporary_folder + "/" + std::string(kPrefix) + "XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) {
        error_ = std::strerror(errno);
        return;
    }
    fd_ = ::open(templ.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        error_ = std::strerror(errno);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        ::rmdir(templ.c_str());
        return;
    }
    path_ = templ;
}

UnpackFolder::~UnpackFolder() { remove(); }

void UnpackFolder::remove() {
    if (fd_ < 0) return;
    // Emptied through the folder's own descriptor, then removed by its name in the
    // temporary folder, while still held.
    const int contents = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (contents >= 0) {
        ::lseek(contents, 0, SEEK_SET);
        remove_contents(contents);
    }
    ::rmdir(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

}  // namespace varnel
