// File writing helpers of the POSIX platform.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace varnel::posix {

// Writes `bytes` to a new, uniquely named file next to `path` (created exclusively, so it
// cannot be a planted link), gives it `mode`, and renames it over `path`. False on any
// failure; the temporary file is removed then.
bool replace_file_contents(const std::string& path, std::string_view bytes, mode_t mode);

}  // namespace varnel::posix
