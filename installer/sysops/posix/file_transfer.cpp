// The POSIX engine under the payload copies: each file is written as a new file relative to
// its open folder and renamed over its name there, content moves inside the kernel
// (copy_file_range, else sendfile, else read and write), and mode and times are set on the new
// file's descriptor. Errors are thrown as std::system_error naming the path.
#include "installer/sysops/posix/file_transfer.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "installer/sysops/posix/posix_files.h"
#include "installer/sysops/posix/unique_fd.h"
#include "installer/sysops/unfinished_files.h"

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
            // A full disk or quota is the destination's; other errors may be either side's.
            if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)
                fail("Could not write", dst, errno);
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

// A folder opened once; the files below are made and renamed relative to it.
UniqueFd open_folder(const fs::path& path, int extra_flags) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra_flags));
    if (!fd.valid()) fail("Could not open the folder", path, errno);
    return fd;
}

// A new file beside the destination, made exclusively (so it is never something that already
// stood there) under a hidden, uniquely named variant of the destination's name. commit()
// renames it over the destination; without that it is removed when this goes.
class NewFileBeside {
  public:
    NewFileBeside(int folder_fd, const fs::path& folder, const std::string& name,
                  const fs::path& destination)
        : folder_fd_(folder_fd), name_(name), destination_(destination) {
        // A name already near the system's limit gets a short temporary name instead.
        const std::string stem = name.size() + 8 > NAME_MAX ? std::string(".varnel") : "." + name;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = stem + "." + random_suffix();
            const auto held = hold_unfinished_files();
            fd_ = UniqueFd(::openat(folder_fd, candidate.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (fd_.valid()) {
                temp_name_ = std::move(candidate);
                temp_path_ = (folder / temp_name_).string();
                note_unfinished_file(temp_path_);
                return;
            }
            if (errno != EEXIST) fail("Could not create a file beside", destination, errno);
        }
        fail("Could not create a file beside", destination, EEXIST);
    }
    ~NewFileBeside() { abandon(); }
    NewFileBeside(const NewFileBeside&) = delete;
    NewFileBeside& operator=(const NewFileBeside&) = delete;

    int fd() const { return fd_.get(); }

    // Mode and times go onto the open file, never through the name afterwards.
    void set_metadata(const struct stat& source) {
        if (::fchmod(fd_.get(), source.st_mode & 07777) != 0)
            fail("Could not set the mode of", destination_, errno);
        const struct timespec times[2] = {source.st_atim, source.st_mtim};
        if (::futimens(fd_.get(), times) != 0)
            fail("Could not set the times of", destination_, errno);
    }

    // Closes the file (a write that did not make it fails here) and renames it over the
    // destination. Returns whether nothing stood at the destination's name before.
    bool commit() {
        // On the device before its name: a power loss leaves the old file or the new one whole.
        if (::fsync(fd_.get()) != 0 && errno != EINVAL && errno != EROFS)
            fail("Could not write", destination_, errno);
        if (!fd_.close()) fail("Could not write", destination_, errno);
        const auto held = hold_unfinished_files();
        struct stat there {};
        const bool was_new =
            ::fstatat(folder_fd_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 &&
            errno == ENOENT;
        if (::renameat(folder_fd_, temp_name_.c_str(), folder_fd_, name_.c_str()) != 0)
            fail("Could not replace", destination_, errno);
        forget_unfinished_file(temp_path_);
        temp_name_.clear();
        sync_folder(folder_fd_);
        return was_new;
    }

  private:
    static std::string random_suffix() {
        static constexpr char kLetters[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        unsigned char bytes[6];
        if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
            for (unsigned char& b : bytes) b = static_cast<unsigned char>(std::rand());
        std::string suffix;
        for (const unsigned char b : bytes) suffix += kLetters[b % (sizeof kLetters - 1)];
        return suffix;
    }

    void abandon() {
        if (temp_name_.empty()) return;
        fd_.reset();
        const auto held = hold_unfinished_files();
        ::unlinkat(folder_fd_, temp_name_.c_str(), 0);
        forget_unfinished_file(temp_path_);
        temp_name_.clear();
    }

    int folder_fd_;
    std::string name_;
    fs::path destination_;
    std::string temp_name_;
    std::string temp_path_;
    UniqueFd fd_;
};

// The source of one copy: opened without blocking (a pipe among the files must not hang the
// copy) and refused unless it is a regular file.
UniqueFd open_source(const fs::path& src, struct stat& st) {
    UniqueFd in(::open(src.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!in.valid()) fail("Could not open", src, errno);
    if (::fstat(in.get(), &st) != 0) fail("Could not read", src, errno);
    if (!S_ISREG(st.st_mode)) fail("Not a regular file:", src, ENOTSUP);
    return in;
}

// One file's copy in chunks, the one-file payload's copy.
class PosixChunkedFileCopy final : public ChunkedFileCopy {
  public:
    PosixChunkedFileCopy(const fs::path& src, const fs::path& dst)
        : src_(src),
          dst_(dst),
          in_(open_source(src, source_)),
          folder_(open_folder(folder_of(dst), 0)),
          out_(folder_.get(), folder_of(dst), dst.filename().string(), dst) {}

    std::uintmax_t next_chunk(std::size_t limit) override {
        return mover_.move(in_.get(), out_.fd(), limit, src_, dst_);
    }

    void close() override {
        try {
            out_.set_metadata(source_);
        } catch (const std::exception&) {
            // The content is what matters; times and mode are a courtesy.
        }
        in_.reset();
        out_.commit();
    }

  private:
    fs::path src_, dst_;
    struct stat source_ {};
    UniqueFd in_;
    UniqueFd folder_;
    NewFileBeside out_;
    ContentMover mover_;
};

// The destination's folders stay open for the writer's life, so a run of files of one folder
// costs one folder check; each is reached from the root one part at a time, never through a
// link.
class PosixTreeWriter final : public TreeWriter {
  public:
    explicit PosixTreeWriter(fs::path root) : root_(std::move(root)) {}
    bool copy(const std::string& src_text, const std::string& rel_text) override;

  private:
    // The open folder `rel` below the root, made where it is missing.
    int folder(const fs::path& rel);

    fs::path root_;
    std::map<fs::path, UniqueFd> folders_;
    ContentMover mover_;
};

int PosixTreeWriter::folder(const fs::path& rel) {
    if (const auto it = folders_.find(rel); it != folders_.end()) return it->second.get();
    if (rel.empty()) {
        // The root is the folder the user chose, links and all; it may not exist yet.
        std::string error;
        if (!make_folders(root_.string(), kFolderMode, error))
            throw std::system_error(ENOENT, std::generic_category(), error + " " + root_.string());
        return folders_.emplace(rel, open_folder(root_, 0)).first->second.get();
    }
    const int parent = folder(rel.parent_path());
    const std::string name = rel.filename().string();
    // A new folder is made private, then given its mode through its own descriptor.
    const bool made = ::mkdirat(parent, name.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) fail("Could not create", root_ / rel, errno);
    // O_NOFOLLOW: a link standing in place of the folder is refused, never entered.
    UniqueFd fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        const int code = errno == ELOOP ? ENOTDIR : errno;
        fail("Not a folder (a link is never entered):", root_ / rel, code);
    }
    if (made && ::fchmod(fd.get(), kFolderMode) != 0)
        fail("Could not set the mode of", root_ / rel, errno);
    return folders_.emplace(rel, std::move(fd)).first->second.get();
}

bool PosixTreeWriter::copy(const std::string& src_text, const std::string& rel_text) {
    const fs::path src(src_text);
    const fs::path rel(rel_text);
    const fs::path dst = root_ / rel;
    struct stat st {};
    const UniqueFd in = open_source(src, st);
    NewFileBeside out(folder(rel.parent_path()), folder_of(dst), rel.filename().string(), dst);
    // The size read above is the amount copied; an empty file is checked by reading.
    const std::uintmax_t size = static_cast<std::uintmax_t>(st.st_size);
    mover_.move(in.get(), out.fd(), size > 0 ? size : UINTMAX_MAX, src, dst);
    out.set_metadata(st);
    return out.commit();
}

}  // namespace

std::unique_ptr<ChunkedFileCopy> open_chunked_copy(const std::string& src, const std::string& dst) {
    return std::make_unique<PosixChunkedFileCopy>(fs::path(src), fs::path(dst));
}

std::unique_ptr<TreeWriter> make_tree_writer(const std::string& dst_root) {
    return std::make_unique<PosixTreeWriter>(fs::path(dst_root));
}

}  // namespace varnel::posix
