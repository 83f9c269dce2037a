// The uninstall entry's key in the real registry, always in the 64-bit view.
#pragma once

#include <memory>
#include <string>

#include "installer/sysops/platform.h"

namespace varnel::win {

// Opens `path` below `root` for writing, creating it and missing keys above it; nullptr
// when that fails (for example no right to write under HKEY_LOCAL_MACHINE).
std::unique_ptr<RegistryKey> create_key(RegistryRoot root, const std::string& path);

}  // namespace varnel::win
