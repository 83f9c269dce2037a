// The uninstall entry's key in the real registry, always in the 64-bit view.
#pragma once

#include <memory>
#include <string>

#include "installer/sysops/platform.h"

namespace varnel::win {

// Opens `path` below `root` for writing, creating it and missing keys above it; nullptr
// when that fails (for example no right to write under HKEY_LOCAL_MACHINE).
std::unique_ptr<RegistryKey> create_key(RegistryRoot root, const std::string& path);

// Reads the string value `name` of the existing key `path` (64-bit view), creating nothing.
RegistryRead read_string(RegistryRoot root, const std::string& path, const std::string& name,
                         std::string& value);

// Deletes the key with its values and sub-keys in the 64-bit view (RegDeleteTreeW, then the
// key itself). A missing key counts as deleted. False with the system's text on failure.
bool delete_key(RegistryRoot root, const std::string& path, std::string& error);

}  // namespace varnel::win
