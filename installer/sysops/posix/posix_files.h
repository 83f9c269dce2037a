// File writing helpers of the POSIX platform.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "digest/digest.h"
#include "installer/sysops/platform.h"

namespace varnel::posix {

// Writes `bytes` to a new, uniquely named file next to `path` (created exclusively, so it
// cannot be a planted link), gives it `mode`, syncs it, renames it over `path` and syncs the
// folder, so that after a power loss the name holds the old content or the new, whole. False on any
// failure; the temporary file is removed then.
bool replace_file_contents(const std::string& path, std::string_view bytes, mode_t mode);

// The mode of the folders and program files the installer makes, whatever the umask.
inline constexpr mode_t kFolderMode = 0755;

// Creates the folder `path` and every missing parent, each new one with `mode` set on it
// explicitly (never the umask's); an existing folder is left as it is. False with the system's
// description in `error` when the folder is not there afterwards.
bool make_folders(const std::string& path, mode_t mode, std::string& error);

// Holds the folder `path` with an exclusive flock on the folder itself (released when the
// result goes, or the process ends however it ends). With `wait` false: nullptr and an empty
// `error` when another holds it. nullptr with the system's description otherwise.
std::unique_ptr<FolderHold> hold_folder(const std::string& path, bool wait, std::string& error);

// Flushes the folder's entries (a rename just made in it) to the device; errors are ignored,
// as some file systems cannot sync a folder.
void sync_folder(int folder_fd);

// Reads the open file `fd` to its end, handing each piece to `sink`; false with the system's
// description in `error` when a read fails.
bool read_to_end(int fd, std::string& error,
                 const std::function<void(const char* data, std::size_t size)>& sink);

// The digest of the regular file's content (links followed); nullopt with the system's
// description when it cannot be read or is no regular file.
std::optional<qor::Digest> file_digest(const std::string& path, std::string& error);

}  // namespace varnel::posix
