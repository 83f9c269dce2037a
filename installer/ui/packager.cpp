#include "installer/ui/packager.h"

#include <mutex>
#include <utility>

namespace varnel {
namespace {

std::mutex extraction_mutex;
std::optional<std::string> extraction_dir;

}  // namespace

std::optional<std::string> packager_extraction_dir() {
    std::lock_guard lock(extraction_mutex);
    return extraction_dir;
}

void set_packager_extraction_dir(std::optional<std::string> dir) {
    std::lock_guard lock(extraction_mutex);
    extraction_dir = std::move(dir);
}

std::shared_ptr<NativeSplashModule> native_splash_handle() {
    // Our packaging embeds the payload as resources and shows no start-up image of its own.
    return nullptr;
}

}  // namespace varnel
