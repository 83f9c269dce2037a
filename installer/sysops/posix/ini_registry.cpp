/*
 * Keeps registry keys as INI files: a key path split on backslashes becomes nested folders ending
 * in a .ini file, and each value line is name=sz:escaped text or name=dword:decimal.
 * create_ini_key makes the folders, takes an exclusive flock on the key's folder, then creates or
 * parses the file and hands the values to an IniKey. IniKey changes the values in memory and
 * rewrites the whole file through replace_file_contents on commit. Readers go through
 * read_key_file, which refuses links, folders and pipes, and delete_ini_key unlinks the file and
 * then prunes empty parent folders.
 */
#include "installer/sysops/posix/ini_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "installer/sysops/posix/posix_files.h"
#include "installer/sysops/posix/unique_fd.h"

namespace varnel::posix {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> env_value(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return std::nullopt;
    return std::string(v);
}

// Splits on every backslash and keeps empty parts: A\B gives "A","B", two backslashes in a row
// give an empty middle part, a trailing backslash gives an empty last part, and an empty path
// gives one empty part, so that registry_key_file can reject these.
std::vector<std::string> split_key_path(const std::string& key_path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : key_path) {
        if (c == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// Doubling the backslash and writing newline and CR as backslash-n and backslash-r keeps every
// value on one line, so getline in read_key_file never splits it.
std::string escape_value(const std::string& v) {
    std::string out;
    for (char c : v) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Any escaped character other than n or r stands for itself, which turns a doubled backslash back
// into one; a lone backslash at the very end is kept as it is.
std::string unescape_value(const std::string& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            const char n = v[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += v[i];
        }
    }
    return out;
}

// A name must survive the line format: a leading '[' or ';' would make read_key_file skip the line
// as a header or comment, and '=' or a line break would move the split point or break the line.
bool usable_value_name(const std::string& name) {
    if (name.empty() || name.front() == '[' || name.front() == ';') return false;
    for (char c : name) {
        if (c == '=' || c == '\n' || c == '\r') return false;
    }
    return true;
}

// Reads the key's file without following a link and without blocking on a FIFO planted there.
IniKeyRead read_key_file(const std::string& file) {
    IniKeyRead read;
    // O_NOFOLLOW makes open fail with ELOOP on a link, and O_NONBLOCK keeps open from waiting for
    // a writer on a FIFO; the fstat below then refuses anything that is not a regular file before
    // any read.
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        const int code = errno;
        if (code == ENOENT) return read;  // no such key
        read.status = IniKeyRead::Status::Failed;
        read.error =
            code == ELOOP ? "a link stands where the entry's file belongs" : std::strerror(code);
        return read;
    }
    std::string text;
    struct stat st {};
    const char* refusal = nullptr;
    if (::fstat(fd.get(), &st) != 0)
        refusal = "cannot be examined";
    else if (S_ISDIR(st.st_mode))
        refusal = "a folder stands where the entry's file belongs";
    else if (!S_ISREG(st.st_mode))
        refusal = "not a regular file (a pipe or a device stands where the entry's file belongs)";
    int read_error = 0;
    char buffer[4096];
    while (refusal == nullptr) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            read_error = errno;
            break;
        }
    }
    if (refusal != nullptr || read_error != 0) {
        read.status = IniKeyRead::Status::Failed;
        read.error = refusal != nullptr ? refusal : std::strerror(read_error);
        return read;
    }
    read.status = IniKeyRead::Status::Read;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A file edited on Windows ends its lines with CR LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Header, comment, blank and '='-less lines are skipped; the name is everything before the
        // first '=', so a=sz:x=y names a with the text x=y.
        if (line.empty() || line.front() == '[' || line.front() == ';') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        RegistryValue v;
        v.name = line.substr(0, eq);
        const std::string rest = line.substr(eq + 1);
        if (rest.rfind("sz:", 0) == 0) {
            v.type = RegistryValue::Type::String;
            v.text = unescape_value(rest.substr(3));
        } else if (rest.rfind("dword:", 0) == 0) {
            v.type = RegistryValue::Type::Dword;
            // strtoul stops at the first non-digit and gives 0 when there are no digits.
            v.dword = static_cast<std::uint32_t>(std::strtoul(rest.c_str() + 6, nullptr, 10));
        } else {
            // A line with an unknown type tag is dropped, so it is not written back when IniKey
            // rewrites the file.
            continue;
        }
        read.values.push_back(std::move(v));
    }
    return read;
}

// The values of an existing, readable key file; nullopt otherwise.
std::optional<std::vector<RegistryValue>> parse_key_file(const std::string& file) {
    IniKeyRead read = read_key_file(file);
    if (read.status != IniKeyRead::Status::Read) return std::nullopt;
    return std::move(read.values);
}

// The header is the escaped key path in brackets, followed by one line per value in vector order;
// a dword is written in decimal, matching the strtoul parse.
std::string serialise(const std::string& key_path, const std::vector<RegistryValue>& values) {
    std::string text = "[" + escape_value(key_path) + "]\n";
    for (const RegistryValue& v : values) {
        text += v.name + "=";
        if (v.type == RegistryValue::Type::String) {
            text += "sz:" + escape_value(v.text);
        } else {
            text += "dword:" + std::to_string(v.dword);
        }
        text += "\n";
    }
    return text;
}

// The folder of a key's file, locked (flock) while one installer reads, changes and writes
// the key: a second one waits until the first has written it whole.
class KeyFolderLock {
  public:
    explicit KeyFolderLock(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (!fd_.valid()) return;
        // flock with LOCK_EX blocks until no other descriptor holds the folder's lock, and the
        // loop retries only after EINTR.
        while (::flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    bool held() const { return fd_.valid(); }

  private:
    UniqueFd fd_;  // the lock lasts as long as the descriptor
};

// The key's values are read once the key is held, changed in memory and written whole by
// commit(): another installer sees either the old entry or the new one, never a mix.
class IniKey final : public RegistryKey {
  public:
    IniKey(std::string file, std::string key_path, std::unique_ptr<KeyFolderLock> lock,
           std::vector<RegistryValue> values)
        : file_(std::move(file)),
          key_path_(std::move(key_path)),
          lock_(std::move(lock)),
          values_(std::move(values)) {}

    bool set_string(const std::string& name, const std::string& value) override {
        RegistryValue v;
        v.name = name;
        v.type = RegistryValue::Type::String;
        v.text = value;
        return store(std::move(v));
    }

    bool set_dword(const std::string& name, std::uint32_t value) override {
        RegistryValue v;
        v.name = name;
        v.type = RegistryValue::Type::Dword;
        v.dword = value;
        return store(std::move(v));
    }

  private:
    bool commit() override {
        // The whole file is rebuilt from the values in memory, so one rename replaces every line
        // at once.
        return replace_file_contents(file_, serialise(key_path_, values_), 0644);
    }

  private:
    // Replaces the value in place or appends it.
    bool store(RegistryValue value) {
        if (!usable_value_name(value.name)) return false;
        bool replaced = false;
        // Every value with that name is overwritten, so duplicates read from a file stay in step;
        // a new name goes to the end, which keeps first-written order.
        for (RegistryValue& v : values_) {
            if (v.name == value.name) {
                v = value;
                replaced = true;
            }
        }
        if (!replaced) values_.push_back(std::move(value));
        return true;
    }

    std::string file_;
    std::string key_path_;
    std::unique_ptr<KeyFolderLock> lock_;
    std::vector<RegistryValue> values_;
};

}  // namespace

std::string registry_root_folder(RegistryRoot root) {
    const char* leaf =
        root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    // A set, non-empty QOR_REGISTRY_ROOT moves both roots under one folder, each in a subfolder
    // named after its root.
    if (auto override_root = env_value("QOR_REGISTRY_ROOT")) {
        return (fs::path(*override_root) / leaf).string();
    }
    if (root == RegistryRoot::LocalMachine) return std::string("/var/lib/varnel/registry/") + leaf;
    fs::path config;
    // The per-user root follows XDG_CONFIG_HOME, else HOME/.config; with neither set the result is
    // empty, and registry_key_file then yields an empty path.
    if (auto xdg = env_value("XDG_CONFIG_HOME")) {
        config = *xdg;
    } else if (auto home = env_value("HOME")) {
        config = fs::path(*home) / ".config";
    } else {
        return {};
    }
    return (config / "varnel" / "registry" / leaf).string();
}

std::string registry_key_file(const std::string& root_folder, const std::string& key_path) {
    if (root_folder.empty() || key_path.empty()) return {};
    fs::path file(root_folder);
    const auto parts = split_key_path(key_path);
    for (const std::string& part : parts) {
        // Every part is checked before any is joined, so a part of "..", or one holding '/', can
        // never lead outside the root folder.
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos ||
            part.find('\0') != std::string::npos)
            return {};
    }
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) file /= parts[i];
    // Example: root /r and key Soft\App give /r/Soft/App.ini.
    file /= parts.back() + ".ini";
    return file.string();
}

std::unique_ptr<RegistryKey> create_ini_key(const std::string& root_folder,
                                            const std::string& key_path) {
    const std::string file = registry_key_file(root_folder, key_path);
    if (file.empty()) return nullptr;
    std::string error;
    // The folders must exist before the lock is taken, because the lock is a flock on the key's
    // own folder.
    if (!make_folders(fs::path(file).parent_path().string(), kFolderMode, error)) return nullptr;
    std::error_code ec;
    auto lock = std::make_unique<KeyFolderLock>(fs::path(file).parent_path().string());
    if (!lock->held()) return nullptr;
    std::optional<std::vector<RegistryValue>> values;
    // A missing key gets a file holding only its header, written under the lock, so the file
    // exists before any value is set.
    if (!fs::is_regular_file(file, ec)) {
        if (!replace_file_contents(file, serialise(key_path, {}), 0644)) return nullptr;
        values.emplace();
    } else {
        values = parse_key_file(file);
        if (!values) return nullptr;
    }
    return std::make_unique<IniKey>(file, key_path, std::move(lock), std::move(*values));
}

IniKeyRead read_ini_key_checked(const std::string& root_folder, const std::string& key_path) {
    const std::string file = registry_key_file(root_folder, key_path);
    if (file.empty()) return {};
    return read_key_file(file);
}

std::optional<std::vector<RegistryValue>> read_ini_key(const std::string& root_folder,
                                                       const std::string& key_path) {
    IniKeyRead read = read_ini_key_checked(root_folder, key_path);
    if (read.status != IniKeyRead::Status::Read) return std::nullopt;
    return std::move(read.values);
}

bool delete_ini_key(const std::string& root_folder, const std::string& key_path,
                    std::string& error) {
    const std::string file = registry_key_file(root_folder, key_path);
    if (file.empty()) {
        error = "not a usable registry key";
        return false;
    }
    // unlink removes a link planted there as a link, never what it points at.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
        error = std::strerror(errno);
        return false;
    }
    // The stand-in's folders of the keys above: removed while empty, up to the root folder.
    const fs::path root(root_folder);
    // Walks upward from the key's folder and stops at the root or at the first rmdir that fails,
    // as it does on a folder that still holds entries.
    for (fs::path folder = fs::path(file).parent_path();
         folder != root && folder.has_relative_path(); folder = folder.parent_path()) {
        if (::rmdir(folder.c_str()) != 0) break;
    }
    return true;
}

}  // namespace varnel::posix
