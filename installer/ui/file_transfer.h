// The file-level work under the payload copies, with as few system calls per file as the
// copies' behaviour allows. On POSIX systems files are opened relative to their folders,
// content moves inside the kernel (copy_file_range, else sendfile, else read and write) and
// permission bits are set only where the new file would not get them anyway. Errors are
// thrown as std::system_error naming the path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace varnel {

// One file's content, copied in chunks: the source is opened first, then the destination
// (created, or truncated when it exists; its folder must exist). Both are closed when the
// copy goes; close() closes them at once and reports a failed write.
class ChunkedFileCopy {
  public:
    ChunkedFileCopy(const std::filesystem::path& src, const std::filesystem::path& dst);
    ~ChunkedFileCopy();
    ChunkedFileCopy(const ChunkedFileCopy&) = delete;
    ChunkedFileCopy& operator=(const ChunkedFileCopy&) = delete;

    // Copies up to `limit` bytes; fewer only at the end of the source; 0 once it is reached.
    std::uintmax_t next_chunk(std::size_t limit);
    void close();

  private:
    struct Files;
    std::unique_ptr<Files> files_;
};

// Copies files into a destination tree. Each copy carries the content, the timestamps and
// the permission bits of the source (a link to a file gives the file it points to) and
// replaces a file at the destination; a link standing there is replaced, never followed. The
// folders of the last copy stay open, so a run of files of one folder costs one folder check.
class TreeWriter {
  public:
    TreeWriter();
    ~TreeWriter();
    TreeWriter(const TreeWriter&) = delete;
    TreeWriter& operator=(const TreeWriter&) = delete;

    // Makes `dst`'s folder with all missing parents when it is not the previous copy's
    // folder, then copies `src` onto `dst`.
    void copy(const std::filesystem::path& src, const std::filesystem::path& dst);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace varnel
