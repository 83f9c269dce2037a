// File writing helpers of the POSIX platform.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "digest/digest.h"

namespace varnel::posix {

// Writes `bytes` to a new, uniquely named file next to `path` (created exclusively, so it
// cannot be a planted link), gives it `mode`, and renames it over `path`. False on any
// failure; the temporary file is removed then.
bool replace_file_contents(const std::string& path, std::string_view bytes, mode_t mode);

// Reads the open file `fd` to its end, handing each piece to `sink`; false with the system's
// description in `error` when a read fails.
bool read_to_end(int fd, std::string& error,
                 const std::function<void(const char* data, std::size_t size)>& sink);

// The digest of the regular file's content (links followed); nullopt with the system's
// description when it cannot be read or is no regular file.
std::optional<qor::Digest> file_digest(const std::string& path, std::string& error);

}  // namespace varnel::posix
