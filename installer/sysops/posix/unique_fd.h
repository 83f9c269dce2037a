#pragma once

// The one owner of a POSIX file descriptor: closed when its owner goes, moved but never copied.
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace varnel::posix {

class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }

    // Hands the descriptor to a new owner (fdopendir, a QFile told to close it).
    int release() noexcept { return std::exchange(fd_, -1); }

    void reset(int fd = -1) noexcept {
        const int old = std::exchange(fd_, fd);
        if (old >= 0) ::close(old);
    }

    // Closes now and says whether that went well: for a written file, close is the last
    // chance to hear of a write that did not make it. An interrupted close has still closed.
    bool close() noexcept {
        const int old = release();
        return old < 0 || ::close(old) == 0 || errno == EINTR;
    }

  private:
    int fd_ = -1;
};

}  // namespace varnel::posix
