// The Windows engine under the payload copies, over UTF-16 paths: the C library's streams
// with 8 MiB buffers for the one-file copy, CopyFileW for the folder copy. Errors are thrown
// as std::system_error or std::filesystem::filesystem_error naming the path.
#include "installer/sysops/win/file_transfer.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "installer/sysops/win/entry_removal.h"
#include "installer/sysops/win/wide_text.h"

namespace varnel::win {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void fail(const char* what, const std::string& path, int code) {
    throw std::system_error(code, std::generic_category(), std::string(what) + " " + path);
}

[[noreturn]] void fail_win(const std::string& what, const std::string& path, DWORD code) {
    throw std::system_error(static_cast<int>(code), std::system_category(), what + " " + path);
}

fs::path wide_path(const std::string& utf8) { return fs::path(to_wide(utf8)); }

// A folder's own path for a file's parent: "." for a bare file name.
fs::path folder_of(const fs::path& file) {
    fs::path parent = file.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

class WinChunkedFileCopy final : public ChunkedFileCopy {
  public:
    WinChunkedFileCopy(const std::string& src, const std::string& dst)
        : src_text_(src), dst_text_(dst), src_(wide_path(src)), dst_(wide_path(dst)) {
        in_ = ::_wfopen(src_.c_str(), L"rb");
        if (!in_) fail("Could not open", src_text_, errno);
        out_ = ::_wfopen(dst_.c_str(), L"wb");
        if (!out_) fail("Could not open", dst_text_, errno);
    }
    ~WinChunkedFileCopy() override {
        if (out_) std::fclose(out_);
        if (in_) std::fclose(in_);
    }
    WinChunkedFileCopy(const WinChunkedFileCopy&) = delete;
    WinChunkedFileCopy& operator=(const WinChunkedFileCopy&) = delete;

    std::uintmax_t next_chunk(std::size_t limit) override {
        if (buffer_size_ < limit) {
            buffer_ = std::make_unique<char[]>(limit);
            buffer_size_ = limit;
        }
        const std::size_t got = std::fread(buffer_.get(), 1, limit, in_);
        if (got == 0 && std::ferror(in_)) fail("Could not read", src_text_, errno);
        if (got > 0 && std::fwrite(buffer_.get(), 1, got, out_) != got)
            fail("Could not write", dst_text_, errno);
        return got;
    }

    void close() override {
        std::FILE* out = std::exchange(out_, nullptr);
        if (out && std::fclose(out) != 0) fail("Could not write", dst_text_, errno);
        if (std::FILE* in = std::exchange(in_, nullptr)) std::fclose(in);
    }

    void copy_metadata() override {
        fs::permissions(dst_, fs::status(src_).permissions(), fs::perm_options::replace);
        fs::last_write_time(dst_, fs::last_write_time(src_));
    }

  private:
    std::string src_text_, dst_text_;
    fs::path src_, dst_;
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t buffer_size_ = 0;
};

// The folder of the last copy is known to exist, so a run of files of one folder costs one
// folder check. CopyFileW carries the content, the attributes (read-only among them) and the
// last-write time, and replaces a file that is there; the standard library's copy_file of
// this compiler takes any existing file on the same drive for the source itself and refuses.
class WinTreeWriter final : public TreeWriter {
  public:
    void copy(const std::string& src_text, const std::string& dst_text) override {
        const std::wstring src = to_wide(src_text);
        const std::wstring dst = to_wide(dst_text);
        const fs::path dst_dir = folder_of(fs::path(dst));
        if (dst_folder_ != dst_dir) {
            fs::create_directories(dst_dir);
            dst_folder_ = dst_dir;
        }
        // A link standing at the destination goes first: the copy never writes through it.
        const DWORD there = GetFileAttributesW(dst.c_str());
        if (there != INVALID_FILE_ATTRIBUTES && (there & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
            !remove_file_or_link(dst))
            fail_win("Could not replace", dst_text, GetLastError());
        if (!CopyFileW(src.c_str(), dst.c_str(), FALSE))
            fail_win("Could not copy " + src_text + " to", dst_text, GetLastError());
    }

  private:
    fs::path dst_folder_;
};

}  // namespace

std::unique_ptr<ChunkedFileCopy> open_chunked_copy(const std::string& src, const std::string& dst) {
    return std::make_unique<WinChunkedFileCopy>(src, dst);
}

std::unique_ptr<TreeWriter> make_tree_writer() { return std::make_unique<WinTreeWriter>(); }

}  // namespace varnel::win
