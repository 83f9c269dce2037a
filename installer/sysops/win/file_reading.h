// Reading an open file to its end, for the digests of installed files.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

namespace varnel::win {

// Reads the open file `file` to its end, handing each piece to `sink`; false with the system's
// description in `error` when a read fails. The handle stays open.
bool read_to_end(HANDLE file, std::string& error,
                 const std::function<void(const char* data, std::size_t size)>& sink);

}  // namespace varnel::win
