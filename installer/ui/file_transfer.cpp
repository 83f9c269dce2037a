#include "installer/ui/file_transfer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#endif

namespace varnel {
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

}  // namespace

#ifndef _WIN32

namespace {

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

}  // namespace

struct ChunkedFileCopy::Files {
    fs::path src, dst;
    Fd in, out;
    ContentMover mover;
};

ChunkedFileCopy::ChunkedFileCopy(const fs::path& src, const fs::path& dst)
    : files_(std::make_unique<Files>()) {
    files_->src = src;
    files_->dst = dst;
    files_->in = Fd(::open(src.c_str(), O_RDONLY | O_CLOEXEC));
    if (!files_->in.valid()) fail("Could not open", src, errno);
    files_->out = Fd(::open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!files_->out.valid()) fail("Could not open", dst, errno);
}

ChunkedFileCopy::~ChunkedFileCopy() = default;

std::uintmax_t ChunkedFileCopy::next_chunk(std::size_t limit) {
    return files_->mover.move(files_->in.get(), files_->out.get(), limit, files_->src, files_->dst);
}

void ChunkedFileCopy::close() {
    files_->out.close_checked(files_->dst);
    files_->in.reset();
}

struct TreeWriter::State {
    OpenFolder src_folder;
    OpenFolder dst_folder;
    ContentMover mover;
    std::optional<mode_t> mask = creation_mask();
};

TreeWriter::TreeWriter() : state_(std::make_unique<State>()) {}
TreeWriter::~TreeWriter() = default;

void TreeWriter::copy(const fs::path& src, const fs::path& dst) {
    State& s = *state_;
    const fs::path src_dir = folder_of(src);
    if (!s.src_folder.fd.valid() || s.src_folder.path != src_dir) {
        s.src_folder.fd = Fd(::open(src_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!s.src_folder.fd.valid()) fail("Could not open", src_dir, errno);
        s.src_folder.path = src_dir;
    }
    const fs::path dst_dir = folder_of(dst);
    if (!s.dst_folder.fd.valid() || s.dst_folder.path != dst_dir) {
        s.dst_folder.fd.reset();
        fs::create_directories(dst_dir);
        s.dst_folder.fd = Fd(::open(dst_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!s.dst_folder.fd.valid()) fail("Could not open", dst_dir, errno);
        s.dst_folder.path = dst_dir;
    }
    const std::string src_name = src.filename().string();
    const std::string dst_name = dst.filename().string();

    // Not blocking: a pipe among the files must not hang the copy (it is refused below).
    Fd in(::openat(s.src_folder.fd.get(), src_name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!in.valid()) fail("Could not open", src, errno);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) fail("Could not read", src, errno);
    if (!S_ISREG(st.st_mode)) fail("Not a regular file:", src, ENOTSUP);
    const mode_t mode = st.st_mode & 07777;

    // A new file gets its bits at creation, unless the creation mask takes some of them; a
    // file that was there keeps its own until they are set.
    const int dst_dir_fd = s.dst_folder.fd.get();
    bool set_mode = !s.mask || (mode & *s.mask) != 0 || (mode & 07000) != 0;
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
    s.mover.move(in.get(), out.get(), size > 0 ? size : UINTMAX_MAX, src, dst);
    if (set_mode && ::fchmod(out.get(), mode) != 0) fail("Could not set the mode of", dst, errno);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out.get(), times) != 0) fail("Could not set the times of", dst, errno);
    out.close_checked(dst);
}

#else  // _WIN32: the standard library's copies, 8 MiB buffers for the one-file copy.

struct ChunkedFileCopy::Files {
    fs::path src, dst;
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    std::unique_ptr<char[]> buffer;
    std::size_t buffer_size = 0;
};

ChunkedFileCopy::ChunkedFileCopy(const fs::path& src, const fs::path& dst)
    : files_(std::make_unique<Files>()) {
    files_->src = src;
    files_->dst = dst;
    files_->in = ::_wfopen(src.c_str(), L"rb");
    if (!files_->in) fail("Could not open", src, errno);
    files_->out = ::_wfopen(dst.c_str(), L"wb");
    if (!files_->out) fail("Could not open", dst, errno);
}

ChunkedFileCopy::~ChunkedFileCopy() {
    if (files_->out) std::fclose(files_->out);
    if (files_->in) std::fclose(files_->in);
}

std::uintmax_t ChunkedFileCopy::next_chunk(std::size_t limit) {
    if (files_->buffer_size < limit) {
        files_->buffer = std::make_unique<char[]>(limit);
        files_->buffer_size = limit;
    }
    const std::size_t got = std::fread(files_->buffer.get(), 1, limit, files_->in);
    if (got == 0 && std::ferror(files_->in)) fail("Could not read", files_->src, errno);
    if (got > 0 && std::fwrite(files_->buffer.get(), 1, got, files_->out) != got)
        fail("Could not write", files_->dst, errno);
    return got;
}

void ChunkedFileCopy::close() {
    std::FILE* out = std::exchange(files_->out, nullptr);
    if (std::fclose(out) != 0) fail("Could not write", files_->dst, errno);
    std::fclose(std::exchange(files_->in, nullptr));
}

struct TreeWriter::State {
    fs::path dst_folder;
};

TreeWriter::TreeWriter() : state_(std::make_unique<State>()) {}
TreeWriter::~TreeWriter() = default;

void TreeWriter::copy(const fs::path& src, const fs::path& dst) {
    const fs::path dst_dir = folder_of(dst);
    if (state_->dst_folder != dst_dir) {
        fs::create_directories(dst_dir);
        state_->dst_folder = dst_dir;
    }
    if (fs::is_symlink(dst)) fs::remove(dst);
    fs::copy_file(src, dst, fs::copy_options::overwrite_existing);
    fs::permissions(dst, fs::status(src).permissions(), fs::perm_options::replace);
    fs::last_write_time(dst, fs::last_write_time(src));
}

#endif

}  // namespace varnel
