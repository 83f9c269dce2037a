// This machine's stand-in for the Windows registry: one INI file per key below a root
// folder per registry root. The key "A\B\C" of a root lives in <root folder>/A/B/C.ini; each
// line after the key's header holds one value as name=sz:text or name=dword:number, in the
// order the values were first written.
//
// Root folders: with QOR_REGISTRY_ROOT set (and not empty) <it>/HKEY_LOCAL_MACHINE and
// <it>/HKEY_CURRENT_USER; otherwise /var/lib/varnel/registry/HKEY_LOCAL_MACHINE (writable by
// the administrator only, like its Windows counterpart) and
// ${XDG_CONFIG_HOME:-~/.config}/varnel/registry/HKEY_CURRENT_USER.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "installer/sysops/platform.h"

namespace varnel::posix {

struct RegistryValue {
    enum class Type { String, Dword };
    std::string name;
    Type type = Type::String;
    std::string text;         // Type::String
    std::uint32_t dword = 0;  // Type::Dword
};

// A key read from its file: Missing (no file), Read (the values in file order), or Failed
// (something stands there that cannot be read as a key: a folder, a pipe, a link, no access),
// with the reason.
struct IniKeyRead {
    enum class Status { Missing, Read, Failed };
    Status status = Status::Missing;
    std::vector<RegistryValue> values;
    std::string error;
};

// The folder that holds the keys of `root` ("" when it cannot be determined).
std::string registry_root_folder(RegistryRoot root);

// The INI file of `key_path` below `root_folder`, or "" when the key path is not usable
// (empty, or with an empty, "." or ".." component, or a '/' inside a component).
std::string registry_key_file(const std::string& root_folder, const std::string& key_path);

// Opens the key, creating its file and the folders above it; nullptr on failure.
std::unique_ptr<RegistryKey> create_ini_key(const std::string& root_folder,
                                            const std::string& key_path);

// Reads the key's file: never follows a link at it, never blocks on a pipe, takes CR LF line
// ends as line ends.
IniKeyRead read_ini_key_checked(const std::string& root_folder, const std::string& key_path);

// The values of a key in file order; nullopt when the key does not exist or is unreadable.
std::optional<std::vector<RegistryValue>> read_ini_key(const std::string& root_folder,
                                                       const std::string& key_path);

// Removes the key's file, then the folders of the keys above it that are left empty (never the
// root folder). A missing key counts as removed. False with the system's description when
// the file stays.
bool delete_ini_key(const std::string& root_folder, const std::string& key_path,
                    std::string& error);

}  // namespace varnel::posix
