// The POSIX engine under the payload copies, with as few system calls per file as the
// copies' behaviour allows: files are opened relative to their folders, content moves inside
// the kernel (copy_file_range, else sendfile, else read and write) and permission bits are
// set only where the new file would not get them anyway. Errors are thrown as
// std::system_error naming the path.
#include "installer/sysops/posix/file_transfer.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace varnel::posix {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void fail(const char* what, const fs::path& path, int code) {
    throw std::system_error(code, std::generic_category(), std::string(what) + " " + path.string());
}

// A folder's own path for a file's parent: "." for a bare file name.
fs::path folder_of(const fs::path& file) {
    fs::path parent = file.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }
    // The last chance to hear about a write that did not make it.
    void close_checked(const fs::path& path) {
        if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR)
            fail("Could not write", path, errno);
    }

  private:
    int fd_ = -1;
};

// Moves content from the current position of one file to that of another, inside the kernel
// where the file systems allow it. A way that is refused once is not tried again.
class ContentMover {
  public:
    // Up to `limit` bytes; fewer only at the end of `in`.
    std::uintmax_t move(int in, int out, std::uintmax_t limit, const fs::path& src,
                        const fs::path& dst) {
        std::uintmax_t moved = 0;
        while (moved < limit) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uintmax_t>(limit - moved, kMaxStep));
            const std::size_t got = step(in, out, want, src, dst);
            if (got == 0) break;
            moved += got;
        }
        return moved;
    }

  private:
    static constexpr std::uintmax_t kMaxStep = 1u << 30;
    static constexpr std::size_t kBufferSize = 1u << 20;
    enum class Way { copy_file_range, sendfile, read_write };

    static bool refused(int code) {
        return code == EXDEV || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP ||
               code == EPERM || code == EBADF || code == ETXTBSY;
    }

    std::size_t step(int in, int out, std::size_t want, const fs::path& src, const fs::path& dst) {
        for (;;) {
            ssize_t n = 0;
            if (way_ == Way::copy_file_range) {
                n = ::copy_file_range(in, nullptr, out, nullptr, want, 0);
            } else if (way_ == Way::sendfile) {
                n = ::sendfile(out, in, nullptr, want);
            } else {
                return through_buffer(in, out, want, src, dst);
            }
            if (n > 0) return static_cast<std::size_t>(n);
            // Some file systems answer 0 for content they cannot move this way: only a read
            // tells the end of the file for sure.
            if (n == 0) return through_buffer(in, out, want, src, dst);
            if (errno == EINTR) continue;
            if (!refused(errno)) fail("Could not copy", src, errno);
            way_ = way_ == Way::copy_file_range ? Way::sendfile : Way::read_write;
        }
    }

    std::size_t through_buffer(int in, int out, std::size_t want, const fs::path& src,
                               const fs::path& dst) {
        if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
        ssize_t got = 0;
        do {
            got = ::read(in, buffer_.get(), std::min(want, kBufferSize));
        } while (got < 0 && errno == EINTR);
        if (got < 0) fail("Could not read", src, errno);
        for (ssize_t written = 0; written < got;) {
            const ssize_t n =
                ::write(out, buffer_.get() + written, static_cast<std::size_t>(got - written));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) fail("Could not write", dst, n < 0 ? errno : EIO);
            written += n;
        }
        return static_cast<std::size_t>(got);
    }

    Way way_ = Way::copy_file_range;
    std::unique_ptr<char[]> buffer_;
};

// The permission bits that the process's file-creation mask takes away; none known when
// the system does not say (every copy then sets its bits itself).
std::optional<mode_t> creation_mask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    return std::nullopt;
}

struct OpenFolder {
    fs::path path;
    Fd fd;
};

// One file's copy in chunks, the one-file payload's copy.
class PosixChunkedFileCopy final : public ChunkedFileCopy {
  public:
    PosixChunkedFileCopy(const fs::path& src, const fs::path& dst) : src_(src), dst_(dst) {
        in_ = Fd(::open(src.c_str(), O_RDONLY | O_CLOEXEC));
        if (!in_.valid()) fail("Could not open", src, errno);
        out_ = Fd(::open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (!out_.valid()) fail("Could not open", dst, errno);
    }

    std::uintmax_t next_chunk(std::size_t limit) override {
        return mover_.move(in_.get(), out_.get(), limit, src_, dst_);
    }

    void close() override {
        out_.close_checked(dst_);
        in_.reset();
    }

    void copy_metadata() override {
        fs::permissions(dst_, fs::status(src_).permissions(), fs::perm_options::replace);
        struct stat st {};
        if (::stat(src_.c_str(), &st) != 0) fail("Could not read the times of", src_, errno);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        if (::utimensat(AT_FDCWD, dst_.c_str(), times, 0) != 0)
            fail("Could not set the times of", dst_, errno);
    }

  private:
    fs::path src_, dst_;
    Fd in_, out_;
    ContentMover mover_;
};

// The folders of the last copy stay open, so a run of files of one folder costs one folder
// check.
class PosixTreeWriter final : public TreeWriter {
  public:
    void copy(const std::string& src_text, const std::string& dst_text) override;

  private:
    OpenFolder src_folder_;
    OpenFolder dst_folder_;
    ContentMover mover_;
    std::optional<mode_t> mask_ = creation_mask();
};

void PosixTreeWriter::copy(const std::string& src_text, const std::string& dst_text) {
    const fs::path src(src_text);
    const fs::path dst(dst_text);
    const fs::path src_dir = folder_of(src);
    if (!src_folder_.fd.valid() || src_folder_.path != src_dir) {
        src_folder_.fd = Fd(::open(src_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!src_folder_.fd.valid()) fail("Could not open", src_dir, errno);
        src_folder_.path = src_dir;
    }
    const fs::path dst_dir = folder_of(dst);
    if (!dst_folder_.fd.valid() || dst_folder_.path != dst_dir) {
        dst_folder_.fd.reset();
        fs::create_directories(dst_dir);
        dst_folder_.fd = Fd(::open(dst_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!dst_folder_.fd.valid()) fail("Could not open", dst_dir, errno);
        dst_folder_.path = dst_dir;
    }
    const std::string src_name = src.filename().string();
    const std::string dst_name = dst.filename().string();

    // Not blocking: a pipe among the files must not hang the copy (it is refused below).
    Fd in(::openat(src_folder_.fd.get(), src_name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!in.valid()) fail("Could not open", src, errno);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) fail("Could not read", src, errno);
    if (!S_ISREG(st.st_mode)) fail("Not a regular file:", src, ENOTSUP);
    const mode_t mode = st.st_mode & 07777;

    // A new file gets its bits at creation, unless the creation mask takes some of them; a
    // file that was there keeps its own until they are set.
    const int dst_dir_fd = dst_folder_.fd.get();
    bool set_mode = !mask_ || (mode & *mask_) != 0 || (mode & 07000) != 0;
    Fd out;
    for (int attempt = 0; !out.valid(); ++attempt) {
        out = Fd(
            ::openat(dst_dir_fd, dst_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (out.valid()) break;
        if (errno != EEXIST) fail("Could not create", dst, errno);
        out = Fd(::openat(dst_dir_fd, dst_name.c_str(),
                          O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (out.valid()) {
            set_mode = true;
            break;
        }
        // A link stands there: it goes, and a new file takes its place.
        if (errno != ELOOP || attempt > 0) fail("Could not open", dst, errno);
        if (::unlinkat(dst_dir_fd, dst_name.c_str(), 0) != 0) fail("Could not replace", dst, errno);
    }

    // The size read above is the amount copied; an empty file is checked by reading.
    const std::uintmax_t size = static_cast<std::uintmax_t>(st.st_size);
    mover_.move(in.get(), out.get(), size > 0 ? size : UINTMAX_MAX, src, dst);
    if (set_mode && ::fchmod(out.get(), mode) != 0) fail("Could not set the mode of", dst, errno);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out.get(), times) != 0) fail("Could not set the times of", dst, errno);
    out.close_checked(dst);
}

}  // namespace

std::unique_ptr<ChunkedFileCopy> open_chunked_copy(const std::string& src, const std::string& dst) {
    return std::make_unique<PosixChunkedFileCopy>(fs::path(src), fs::path(dst));
}

std::unique_ptr<TreeWriter> make_tree_writer() { return std::make_unique<PosixTreeWriter>(); }

}  // namespace varnel::posix
