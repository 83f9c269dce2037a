// A temporary home for one test: HOME, the XDG folders, TMPDIR, the registry root and the
// Windows-style folder variables all point below one temporary folder, so that nothing the
// installer does reaches the real system. Restores the environment when it ends.
#pragma once

#include <QTemporaryDir>
#include <map>
#include <optional>
#include <string>

namespace varnel::testing {

class Sandbox {
  public:
    Sandbox();
    ~Sandbox();

    std::string path(const std::string& rel = "") const;
    std::string home() const { return path("home"); }
    std::string desktop() const { return path("home/Desktop"); }
    std::string program_files() const { return path("programs"); }
    std::string start_menu_base() const { return path("programdata"); }
    std::string registry_root() const { return path("registry"); }

    // Writes a file (and its folders) below the sandbox; returns its path.
    std::string write(const std::string& rel, const std::string& bytes, bool executable = false);
    void mkdir(const std::string& rel);

  private:
    void set(const char* name, const std::string& value);
    void unset(const char* name);

    QTemporaryDir dir_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// Reads a whole file ("" when it cannot be read).
std::string read_file(const std::string& path);
bool is_file(const std::string& path);
bool is_dir(const std::string& path);

}  // namespace varnel::testing
