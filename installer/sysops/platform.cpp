/*
 * Picks the platform the operations use, an installed one before the native one, and builds
 * FolderHandle's whole-file read and digest on read_chunks; each returns nullopt with read_chunks'
 * reason when it fails.
 */
#include "installer/sysops/platform.h"

#include <atomic>

namespace varnel {
namespace {

std::atomic<Platform*> g_installed{nullptr};

Platform& native_platform() {
    // Made on the first call, once even across threads, and kept until the program exits.
    static const std::unique_ptr<Platform> native = make_native_platform();
    return *native;
}

}  // namespace

Platform& platform() {
    if (Platform* p = g_installed.load()) return *p;
    return native_platform();
}

void set_platform(Platform* p) { g_installed.store(p); }

std::optional<std::string> FolderHandle::read_file(const std::string& name, std::uintmax_t limit,
                                                   std::string& error) {
    std::string bytes;
    if (!read_chunks(name, limit, error,
                     [&](const char* data, std::size_t size) { bytes.append(data, size); }))
        return std::nullopt;
    return bytes;
}

std::optional<qor::Digest> FolderHandle::file_digest(const std::string& name, std::string& error) {
    qor::DigestBuilder builder;
    // No size limit here; the content goes into the digest chunk by chunk.
    if (!read_chunks(name, UINTMAX_MAX, error,
                     [&](const char* data, std::size_t size) { builder.add(data, size); }))
        return std::nullopt;
    return builder.finish();
}

}  // namespace varnel
