// The extraction state the installer's entry hands to the installation worker: the folder
// into which the payload was unpacked (none when the installer runs unpacked, and the payload
// is then looked for beside the executable) and the checked record of the files it carried.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "digest/digest.h"

namespace varnel {

std::optional<std::string> packager_extraction_dir();
// Set by the installer program's entry once the payload is unpacked; nullopt clears it.
void set_packager_extraction_dir(std::optional<std::string> dir);

// The record of the program folder's files (paths relative to the payload folder, sizes,
// digests) that the installer carried and checked before unpacking them; nullopt when the
// installer runs unpacked. What the copy puts into the installation folder is checked
// against it.
std::optional<std::vector<qor::ShippedFile>> packager_payload_files();
// Set by the installer program's entry once the payload is unpacked; nullopt clears it.
void set_packager_payload_files(std::optional<std::vector<qor::ShippedFile>> files);

}  // namespace varnel
