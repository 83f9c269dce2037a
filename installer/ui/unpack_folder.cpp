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
#include <utility>
#include <vector>

namespace varnel {
namespace {

using posix::UniqueFd;

constexpr std::string_view kPrefix = "varnel-";
constexpr std::size_t kSuffixLength = 6;  // mkdtemp's XXXXXX

bool is_unpack_folder_name(std::string_view name) {
    return name.size() == kPrefix.size() + kSuffixLength && name.starts_with(kPrefix);
}

// Empties the open folder (its sub-folders entered without following links) and closes it.
void remove_contents(UniqueFd folder) {
    DIR* dir = ::fdopendir(folder.get());
    if (dir == nullptr) return;
    const int fd = folder.release();  // closed with `dir`
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    for (const std::string& name : names) {
        if (::unlinkat(fd, name.c_str(), 0) == 0 || errno != EISDIR) continue;
        UniqueFd child(::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (child.valid()) remove_contents(std::move(child));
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
        if (fd_.valid()) ::flock(fd_.get(), LOCK_EX);
    }
    int fd() const { return fd_.get(); }

  private:
    UniqueFd fd_;  // the lock lasts as long as the descriptor
};

int sweep_below(int parent_fd) {
    UniqueFd listing(::openat(parent_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* dir = listing.valid() ? ::fdopendir(listing.get()) : nullptr;
    if (dir == nullptr) return 0;
    listing.release();  // closed with `dir`
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir)) {
        if (is_unpack_folder_name(entry->d_name)) candidates.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : candidates) {
        UniqueFd fd(
            ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.valid()) continue;
        struct stat st {};
        // Only this user's own folders; a lock that is held belongs to a run still going.
        if (::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid() ||
            ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        remove_contents(std::move(fd));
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
    fd_.reset(::open(templ.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd_.valid() || ::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
        error_ = std::strerror(errno);
        fd_.reset();
        ::rmdir(templ.c_str());
        return;
    }
    path_ = templ;
}

UnpackFolder::~UnpackFolder() { remove(); }

void UnpackFolder::remove() {
    if (!fd_.valid()) return;
    // Emptied through the folder's own descriptor, then removed by its name in the
    // temporary folder, while still held.
    UniqueFd contents(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
    if (contents.valid()) {
        ::lseek(contents.get(), 0, SEEK_SET);
        remove_contents(std::move(contents));
    }
    ::rmdir(path_.c_str());
    fd_.reset();
}

}  // namespace varnel
