/*
 * Gives one test a temporary home: the constructor builds a folder layout below a QTemporaryDir
 * and points environment variables at it, saving each variable's earlier value the first time it
 * changes, and the destructor puts those values back. path() derives every location from the
 * temporary root, and write and mkdir create what a test needs below it.
 */
#include "sandbox.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace varnel::testing {
namespace fs = std::filesystem;

Sandbox::Sandbox() {
    // Checked first, so no variable is changed when there is no folder to point it at.
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder for the sandbox");
    for (const char* rel :
         {"home/Desktop", "data", "config", "tmp", "programs", "programdata", "registry"})
        fs::create_directories(path(rel));
    set("HOME", home());
    set("USERPROFILE", home());
    set("XDG_DATA_HOME", path("data"));
    set("XDG_CONFIG_HOME", path("config"));
    set("TMPDIR", path("tmp"));
    set("TEMP", path("tmp"));
    set("QOR_REGISTRY_ROOT", registry_root());
    set("PROGRAMFILES", program_files());
    set("PROGRAMDATA", start_menu_base());
    set("APPDATA", path("data"));
    set("LOCALAPPDATA", path("data"));
    unset("PUBLIC");
}

Sandbox::~Sandbox() {
    // A variable that was absent before the sandbox is unset again, not set to an empty value.
    for (const auto& [name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

std::string Sandbox::path(const std::string& rel) const {
    const std::string root = dir_.path().toStdString();
    return rel.empty() ? root : root + "/" + rel;
}

std::string Sandbox::write(const std::string& rel, const std::string& bytes, bool executable) {
    const std::string file = path(rel);
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    if (executable) ::chmod(file.c_str(), 0755);
    return file;
}

void Sandbox::mkdir(const std::string& rel) { fs::create_directories(path(rel)); }

void Sandbox::set(const char* name, const std::string& value) {
    // Only the first change saves the old value, so setting a name twice still restores the value
    // from before the sandbox.
    if (!saved_.count(name)) {
        const char* old = std::getenv(name);
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    ::setenv(name, value.c_str(), 1);
}

void Sandbox::unset(const char* name) {
    if (!saved_.count(name)) {
        const char* old = std::getenv(name);
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    ::unsetenv(name);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool is_file(const std::string& path) { return fs::is_regular_file(path); }
bool is_dir(const std::string& path) { return fs::is_directory(path); }

}  // namespace varnel::testing
