#include "installer/ui/animated_copy.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include "installer/ui/file_transfer.h"

namespace varnel {
namespace fs = std::filesystem;
namespace {

fs::path to_path(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string to_utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

[[noreturn]] void throw_errno(const std::string& what, const std::string& path) {
    const int code = errno;
    throw std::system_error(code, std::generic_category(), what + " " + path);
}

// Timestamps (access and modification) and permission bits of `src` onto `dst`.
void copy_metadata(const fs::path& src, const fs::path& dst) {
    fs::permissions(dst, fs::status(src).permissions(), fs::perm_options::replace);
#ifndef _WIN32
    struct stat st {};
    if (::stat(src.c_str(), &st) != 0) throw_errno("Could not read the times of", src.string());
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::utimensat(AT_FDCWD, dst.c_str(), times, 0) != 0)
        throw_errno("Could not set the times of", dst.string());
#else
    fs::last_write_time(dst, fs::last_write_time(src));
#endif
}

class Throttle {
  public:
    explicit Throttle(const SecondsClock& now) : now_(now) {}
    // True when more than 0.08 s passed since the last report (always on the first call,
    // since the last report is taken to be at time 0); the report time is then moved.
    bool let_through() {
        const double t = now_();
        if (t - last_ui_update_ > 0.08) {
            last_ui_update_ = t;
            return true;
        }
        return false;
    }

  private:
    const SecondsClock& now_;
    double last_ui_update_ = 0.0;
};

struct FileEntry {
    fs::path full;
    fs::path rel;
};

// Top-down walk in listing order: the files of a folder, then each sub-folder in turn.
// Links to folders are neither followed nor copied; unlistable folders are skipped.
void gather(const fs::path& dir, const fs::path& rel, std::vector<FileEntry>& out) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return;
    std::vector<std::pair<fs::path, fs::path>> subfolders;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return;
        const fs::directory_entry& entry = *it;
        const fs::path name = entry.path().filename();
        std::error_code type_ec;
        if (entry.is_directory(type_ec)) {
            if (!entry.is_symlink(type_ec)) subfolders.emplace_back(entry.path(), rel / name);
        } else {
            out.push_back({entry.path(), rel / name});
        }
    }
    for (const auto& [path, sub_rel] : subfolders) gather(path, sub_rel, out);
}

}  // namespace

double system_seconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

int progress_percent(int progress_lo, int progress_hi, double frac) {
    return static_cast<int>(std::trunc(progress_lo + (progress_hi - progress_lo) * frac));
}

void copy_file_animated(const std::string& src, const std::string& dst, int progress_lo,
                        int progress_hi, CopyProgressSink& sink, const SecondsClock& now) {
    const fs::path src_path = to_path(src);
    const fs::path dst_path = to_path(dst);
    const std::uintmax_t total = fs::file_size(src_path);  // throws for a missing file
    std::uintmax_t copied = 0;
    Throttle throttle(now);
    {
        ChunkedFileCopy files(src_path, dst_path);
        for (;;) {
            const std::uintmax_t got = files.next_chunk(kCopyChunkSize);
            if (got == 0) break;
            copied += got;
            if (total > 0 && throttle.let_through()) {
                const double frac = static_cast<double>(copied) / static_cast<double>(total);
                sink.progress(progress_percent(progress_lo, progress_hi, frac));
            }
        }
        files.close();
    }
    if (total > 0) sink.progress(progress_hi);
    try {
        copy_metadata(src_path, dst_path);
    } catch (...) {
        // The content is what matters; times and mode are a courtesy.
    }
}

void copytree_animated(const std::string& src_dir, const std::string& dst_dir, int progress_lo,
                       int progress_hi, CopyProgressSink& sink, const SecondsClock& now) {
    std::vector<FileEntry> all_files;
    gather(to_path(src_dir), fs::path(), all_files);
    const std::size_t total = all_files.empty() ? 1 : all_files.size();
    Throttle throttle(now);
    const fs::path dst_root = to_path(dst_dir);
    TreeWriter writer;
    for (std::size_t i = 0; i < all_files.size(); ++i) {
        const FileEntry& entry = all_files[i];
        const fs::path dest_path = dst_root / entry.rel;
        writer.copy(entry.full, dest_path);
        const bool last = i + 1 == all_files.size();
        if (throttle.let_through() || last) {
            const double frac = static_cast<double>(i + 1) / static_cast<double>(total);
            sink.file(progress_percent(progress_lo, progress_hi, frac), to_utf8(entry.rel));
        }
    }
}

void copy_file_plain(const std::string& src, const std::string& dst) {
    try {
        TreeWriter().copy(to_path(src), to_path(dst));
    } catch (...) {
    }
}

void copy_tree_plain(const std::string& src_dir, const std::string& dst_dir) {
    const fs::path src_root = to_path(src_dir);
    const fs::path dst_root = to_path(dst_dir);
    std::error_code ec;
    fs::create_directories(dst_root, ec);
    fs::recursive_directory_iterator it(src_root, fs::directory_options::skip_permission_denied,
                                        ec);
    TreeWriter writer;
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        try {
            const fs::path target = dst_root / fs::relative(it->path(), src_root);
            if (it->is_directory())
                fs::create_directories(target);
            else
                writer.copy(it->path(), target);
        } catch (...) {
            // Carry on with the next entry; the caller checks whether the program landed.
        }
    }
}

}  // namespace varnel
