// The Windows platform's copy objects for the payload copies (file_copies.h).
#pragma once

#include <memory>
#include <string>

#include "installer/sysops/file_copies.h"

namespace varnel::win {

// Opens `src`, then a new file beside `dst`; throws when either cannot be opened.
std::unique_ptr<ChunkedFileCopy> open_chunked_copy(const std::string& src, const std::string& dst);
std::unique_ptr<TreeWriter> make_tree_writer(const std::string& dst_root);

}  // namespace varnel::win
