/*
 * Provides POSIX file helpers: replacing a file's contents through a temporary file and a rename,
 * exclusive flock holds on folders, top-down folder creation with explicit modes, and whole-file
 * reading with a content digest. replace_file_contents notes its temporary file as unfinished from
 * its creation until the rename or removal. file_digest feeds the pieces from read_to_end into the
 * digest builder.
 */
#include "installer/sysops/posix/posix_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "installer/sysops/posix/unique_fd.h"
#include "installer/sysops/unfinished_files.h"

namespace varnel::posix {
namespace {

// write may take fewer bytes than asked; the loop moves past what was written and retries after
// EINTR, so true means every byte went out.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

bool replace_file_contents(const std::string& path, std::string_view bytes, mode_t mode) {
    if (path.empty()) return false;
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary name sits in the target's own folder, as .name.XXXXXX, so the rename stays
    // within one file system; mkostemp fills in the six X's in buf.
    std::string templ = folder + "." + name + ".XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    UniqueFd fd;
    {
        // Recorded from its making, so that an installer told to end removes it.
        const auto held = hold_unfinished_files();
        fd.reset(::mkostemp(buf.data(), O_CLOEXEC));
        if (!fd.valid()) return false;
        note_unfinished_file(buf.data());
    }
    const std::string tmp(buf.data());
    // The mode is set and the data synced before the rename, so the name never shows partly
    // written content; the result of close counts too.
    bool ok = write_all(fd.get(), bytes) && ::fchmod(fd.get(), mode) == 0 && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    {
        const auto held = hold_unfinished_files();
        // The rename runs only when every earlier step succeeded; on failure the temporary file is
        // unlinked, and either way it is dropped from the unfinished list.
        ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
        if (!ok) ::unlink(tmp.c_str());
        forget_unfinished_file(tmp);
    }
    if (ok) {
        const UniqueFd folder_fd(
            ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder_fd.valid()) sync_folder(folder_fd.get());
    }
    return ok;
}

void sync_folder(int folder_fd) { (void)::fsync(folder_fd); }

namespace {

class FlockHold final : public FolderHold {
  public:
    explicit FlockHold(UniqueFd fd) : fd_(std::move(fd)) {}

  private:
    UniqueFd fd_;  // the lock lasts as long as the descriptor
};

}  // namespace

std::unique_ptr<FolderHold> hold_folder(const std::string& path, bool wait, std::string& error) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        error = std::strerror(errno);
        return nullptr;
    }
    int rc = 0;
    // Without wait, LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK, which
    // returns nullptr and leaves error untouched.
    while ((rc = ::flock(fd.get(), wait ? LOCK_EX : LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        if (errno != EWOULDBLOCK) error = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<FlockHold>(std::move(fd));
}

bool make_folders(const std::string& path, mode_t mode, std::string& error) {
    if (path.empty()) {
        error = std::strerror(ENOENT);
        return false;
    }
    // Each missing part from the top down: made private, then given `mode` through its own
    // descriptor.
    int refused = 0;
    // Each pass takes the prefix up to the next slash, searching from after a leading one: /a/b
    // tries /a, then /a/b; an empty prefix or one ending in '/' is skipped.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        if (part.empty() || part.back() == '/') {
        } else if (::mkdir(part.c_str(), 0700) != 0) {
            if (errno != EEXIST) refused = errno;
        } else {
            // A new folder is made 0700 and then given mode through an O_NOFOLLOW descriptor, so
            // the umask never shapes the final mode.
            const UniqueFd fd(
                ::open(part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!fd.valid() || ::fchmod(fd.get(), mode) != 0) {
                error = std::strerror(errno);
                return false;
            }
        }
        if (end == std::string::npos) break;
    }
    struct stat st {};
    // A refused mkdir is reported only if the folder is missing afterwards, and that earlier errno
    // is preferred over stat's.
    if (::stat(path.c_str(), &st) != 0) {
        error = std::strerror(refused != 0 ? refused : errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = std::strerror(ENOTDIR);
        return false;
    }
    return true;
}

std::optional<qor::Digest> file_digest(const std::string& path, std::string& error) {
    // Not blocking: a pipe put at a program file's name must not hang the check.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    qor::DigestBuilder digest;
    bool ok = ::fstat(fd.get(), &st) == 0;
    // A file that is not regular is refused with EINVAL before any read.
    if (ok && !S_ISREG(st.st_mode)) errno = EINVAL, ok = false;
    if (!ok) error = std::strerror(errno);
    ok = ok && read_to_end(fd.get(), error,
                           [&](const char* data, std::size_t size) { digest.add(data, size); });
    if (!ok) return std::nullopt;
    return digest.finish();
}

bool read_to_end(int fd, std::string& error,
                 const std::function<void(const char* data, std::size_t size)>& sink) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return false;
        }
        sink(buffer.data(), static_cast<std::size_t>(n));
    }
}
}  // namespace varnel::posix
