// The copy objects that the platform hands out for the payload copies. Paths are UTF-8.
// Every failure is thrown (std::system_error, or another std::exception, naming the path).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnel {

// One file's content, copied in chunks: the source is opened first, then the destination
// (created, or truncated when it exists; its folder must exist). Both are closed when the
// copy goes; close() closes them at once and reports a failed write.
class ChunkedFileCopy {
  public:
    virtual ~ChunkedFileCopy() = default;
    // Copies up to `limit` bytes; fewer only at the end of the source; 0 once it is reached.
    virtual std::uintmax_t next_chunk(std::size_t limit) = 0;
    virtual void close() = 0;
    // After close(): the source's timestamps and permission bits onto the copy.
    virtual void copy_metadata() = 0;
};

// Copies files into a destination tree. Each copy carries the content, the timestamps and
// the permission bits of the source (a link to a file gives the file it points to) and
// replaces a file at the destination; a link standing there is replaced, never followed.
class TreeWriter {
  public:
    virtual ~TreeWriter() = default;
    // Makes `dst`'s folder with all missing parents, then copies `src` onto `dst`.
    virtual void copy(const std::string& src, const std::string& dst) = 0;
};

}  // namespace varnel
