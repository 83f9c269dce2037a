#include "installer/sysops/posix/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "installer/sysops/unfinished_files.h"

namespace varnel::posix {
namespace {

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
    std::string templ = folder + "." + name + ".XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    int fd = -1;
    {
        // Recorded from its making, so that an installer told to end removes it.
        const auto held = hold_unfinished_files();
        fd = ::mkostemp(buf.data(), O_CLOEXEC);
        if (fd < 0) return false;
        note_unfinished_file(buf.data());
    }
    const std::string tmp(buf.data());
    bool ok = write_all(fd, bytes) && ::fchmod(fd, mode) == 0;
    ok = (::close(fd) == 0) && ok;
    const auto held = hold_unfinished_files();
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    forget_unfinished_file(tmp);
    return ok;
}

std::optional<qor::Digest> file_digest(const std::string& path, std::string& error) {
    // Not blocking: a pipe put at a program file's name must not hang the check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    qor::DigestBuilder digest;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) errno = EINVAL, ok = false;
    if (!ok) error = std::strerror(errno);
    ok = ok && read_to_end(fd, error,
                           [&](const char* data, std::size_t size) { digest.add(data, size); });
    ::close(fd);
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
