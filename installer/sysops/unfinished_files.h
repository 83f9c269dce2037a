// The files that are being written under a temporary name right now. An installer that is
// told to end (a signal, its window destroyed) removes them before it exits, so that no
// half-written file stays behind.
//
// A writer records its new file while it holds the list, from the moment the file is made,
// and forgets it while holding the list again, together with the rename that gives it its
// final name. remove_unfinished_files_for_good() takes the list and never gives it back, so
// no writer can make or rename another file afterwards.
//
// What a run that could not act any more (SIGKILL, a crash, a power loss) left is recognised
// by its name and removed by the next installation and by the uninstaller. Free of Qt.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "digest/digest.h"
#include "installer/sysops/config.h"
#include "installer/sysops/platform.h"

namespace varnel {

// Holds the list; make or rename a file only while holding it.
std::unique_lock<std::mutex> hold_unfinished_files();
// With the list held: `path` is being written.
void note_unfinished_file(const std::string& path);
// With the list held: `path` was renamed to its final name or removed.
void forget_unfinished_file(const std::string& path);
// Removes every recorded file and keeps the list held for the rest of the process: the
// calling thread is the one that ends it.
void remove_unfinished_files_for_good();

// What a writer killed between making its new file and renaming it leaves: beside `own_name`,
// ".<own_name>.XXXXXX" (POSIX: six letters or digits; ".varnel.XXXXXX" for a name near the
// system's limit) or ".<own_name>.<pid>-<ticks>-<attempt>.new" / ".tmp" (Windows).
bool is_unfinished_file_of(std::string_view entry_name, std::string_view own_name);

// Removes, from the installation folder and the sub-folders that hold the product's files,
// the regular files that are unfinished files of the product's own: `own_files` are paths
// relative to `folder` ('/' between folders). Links, folders and every other name are left
// alone. Returns the removed entries' paths relative to `folder`. Never throws.
std::vector<std::string> remove_unfinished_files(FolderHandle& folder,
                                                 const std::vector<std::string>& own_files);

// The product's own files of an installation: the payload's recorded files, the program file,
// the uninstall script and the shortcuts' icon.
std::vector<std::string> own_installation_files(const std::vector<qor::ShippedFile>& payload,
                                                const Config& cfg);

}  // namespace varnel
