#include "installer/sysops/win/own_image.h"

#include <exception>

#include "installer/sysops/win/folder_listing.h"

namespace varnel::win {
namespace {

std::optional<FileIdentity> identity_at_start() {
    try {
        return identity_at(own_program_path(), false);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Made with the program's static objects, as it starts.
const std::optional<FileIdentity> at_start = identity_at_start();

}  // namespace

std::optional<FileIdentity> own_image_identity() { return at_start; }

}  // namespace varnel::win
