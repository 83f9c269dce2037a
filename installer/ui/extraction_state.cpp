/*
 * Keeps the extraction folder and the payload file record in process-wide storage, with every read
 * and write under one mutex so the installer's entry and the worker thread can share them.
 */
#include "installer/ui/extraction_state.h"

#include <mutex>
#include <utility>

namespace varnel {
namespace {

std::mutex extraction_mutex;
std::optional<std::string> extraction_dir;
std::optional<std::vector<qor::ShippedFile>> payload_files;

}  // namespace

std::optional<std::string> packager_extraction_dir() {
    std::lock_guard lock(extraction_mutex);
    // Returns a copy taken under the lock, so the caller holds no reference into the shared value.
    return extraction_dir;
}

void set_packager_extraction_dir(std::optional<std::string> dir) {
    std::lock_guard lock(extraction_mutex);
    extraction_dir = std::move(dir);
}

std::optional<std::vector<qor::ShippedFile>> packager_payload_files() {
    std::lock_guard lock(extraction_mutex);
    return payload_files;
}

void set_packager_payload_files(std::optional<std::vector<qor::ShippedFile>> files) {
    std::lock_guard lock(extraction_mutex);
    payload_files = std::move(files);
}

}  // namespace varnel
