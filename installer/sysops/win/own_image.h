// The running program's own image file, told by its identity. The image cannot be replaced
// while it runs, but it can be renamed and another file put at its name, and GetModuleFileNameW
// goes on naming that place: the identity is taken as the program starts, before then.
#pragma once

#include <optional>

#include "installer/sysops/win/file_identity.h"

namespace varnel::win {

// The identity of the file the program was started from; nullopt when it could not be read.
std::optional<FileIdentity> own_image_identity();

}  // namespace varnel::win
