// The folder the installer unpacks its payload into: "varnel-XXXXXX" below the temporary
// folder, private to the user (0700) and marked as held by an exclusive lock (flock) on the
// folder itself for as long as this run lives. The lock ends with the process however it
// ends (SIGKILL, a crash), so a later run tells a folder whose owner is gone by taking its
// lock, and removes it. Making a folder and sweeping are done under a lock on the temporary
// folder, so a sweep never takes a folder that its maker has not locked yet. Free of Qt.
#pragma once

#include <string>

#include "installer/sysops/posix/unique_fd.h"

namespace varnel {

class UnpackFolder {
  public:
    // Sweeps the folders of runs that are gone, then makes and locks a new one; on failure
    // path() is empty and error() says why.
    explicit UnpackFolder(const std::string& temporary_folder);
    ~UnpackFolder();
    UnpackFolder(const UnpackFolder&) = delete;
    UnpackFolder& operator=(const UnpackFolder&) = delete;

    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }
    // Removes the folder with everything in it (once; also done by the destructor).
    void remove();

  private:
    std::string path_;
    std::string error_;
    posix::UniqueFd fd_;  // the folder, locked
};

// Removes the unpack folders below `temporary_folder` whose run has ended (their lock can be
// taken); each is opened without following a link and emptied through its descriptor.
// Returns how many were removed.
int sweep_abandoned_unpack_folders(const std::string& temporary_folder);

}  // namespace varnel
