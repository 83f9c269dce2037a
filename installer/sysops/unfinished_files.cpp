#include "installer/sysops/unfinished_files.h"

#include <cstdio>
#include <set>

namespace varnel {
namespace {

std::mutex& list_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<std::string>& unfinished() {
    static std::set<std::string> paths;
    return paths;
}

}  // namespace

std::unique_lock<std::mutex> hold_unfinished_files() {
    return std::unique_lock<std::mutex>(list_mutex());
}

void note_unfinished_file(const std::string& path) { unfinished().insert(path); }

void forget_unfinished_file(const std::string& path) { unfinished().erase(path); }

void remove_unfinished_files_for_good() {
    std::unique_lock<std::mutex> held(list_mutex());
    for (const std::string& path : unfinished()) std::remove(path.c_str());
    unfinished().clear();
    // Never given back: a writer that waits for the list waits until the process ends.
    held.release();
}

}  // namespace varnel
