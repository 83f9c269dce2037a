// The copy objects that the platform hands out for the payload copies. Paths are UTF-8.
// Every failure is thrown (an exception naming the path and the system's description).
//
// Both write each file the same way: the content goes into a new, uniquely named file in the
// destination's folder, that file gets the source's permission bits and timestamps, and it is
// then renamed over the destination's name. Whatever stood at that name (an older file, a
// link, a second name of a hard-linked file, a pipe) is replaced and never written through or
// truncated, so a stop at any moment leaves the old file or the new one. A copy that fails or
// is abandoned removes its new file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnel {

// One file's content, copied in chunks: the source is opened first, then the new file beside
// the destination (whose folder must exist).
class ChunkedFileCopy {
  public:
    // Without a completed close(), the new file is removed and the destination stays as it was.
    virtual ~ChunkedFileCopy() = default;
    // Copies up to `limit` bytes; fewer only at the end of the source; 0 once it is reached.
    virtual std::uintmax_t next_chunk(std::size_t limit) = 0;
    // Gives the new file the source's permission bits and timestamps (a failure there is
    // passed over: the content is what matters), closes it, reporting a failed write, and
    // renames it over the destination.
    virtual void close() = 0;
};

// Copies files into one destination folder tree. Each copy carries the content, the
// timestamps and the permission bits of the source (a link to a file gives the file it points
// to). The folders below the tree's root are made as needed; one that is a link (or anything
// but a folder) is neither entered nor replaced: the copy fails.
class TreeWriter {
  public:
    virtual ~TreeWriter() = default;
    // Copies `src` to `rel` below the root (the platform's separators between its parts).
    // True when nothing stood at that name before (the file is new to the tree).
    virtual bool copy(const std::string& src, const std::string& rel) = 0;
};

}  // namespace varnel
