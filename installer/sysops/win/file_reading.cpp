/*
 * Reads an open handle in 1 MiB pieces and passes each piece to the sink, until a read returns no
 * bytes.
 */
#include "installer/sysops/win/file_reading.h"

#include <vector>

#include "installer/sysops/win/wide_text.h"

namespace varnel::win {

bool read_to_end(HANDLE file, std::string& error,
                 const std::function<void(const char* data, std::size_t size)>& sink) {
    std::vector<char> buffer(1u << 20);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            error = system_error_text(GetLastError());
            return false;
        }
        // A successful read of zero bytes marks the end of the file.
        if (got == 0) return true;
        sink(buffer.data(), got);
    }
}

}  // namespace varnel::win
