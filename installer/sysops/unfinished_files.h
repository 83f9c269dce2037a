// The files that are being written under a temporary name right now. An installer that is
// told to end (a signal, its window destroyed) removes them before it exits, so that no
// half-written file stays behind.
//
// A writer records its new file while it holds the list, from the moment the file is made,
// and forgets it while holding the list again, together with the rename that gives it its
// final name. remove_unfinished_files_for_good() takes the list and never gives it back, so
// no writer can make or rename another file afterwards. Free of Qt.
#pragma once

#include <mutex>
#include <string>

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

}  // namespace varnel
