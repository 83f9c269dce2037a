// Shared pieces of the tests that run the Windows build on Wine: private temporary folders,
// the helper program, file and registry reading through the real Win32 calls.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace wine_test {

std::wstring wide(const std::string& utf8);
std::string utf8(const std::wstring& wide);

// A unique name part for this test process: no two tests (also run in parallel) share it.
std::string unique_suffix();

// A fresh folder below the Windows temporary folder, removed with everything in it when the
// object goes.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    // `path()` + "\" + `name`.
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

  private:
    std::string path_;
};

// The bytes of a file, nullopt when it cannot be read.
std::optional<std::string> read_bytes(const std::string& path);
// Creates (or replaces) a file with the given bytes; false on failure.
bool write_bytes(const std::string& path, const std::string& bytes);

// The helper program (qor_wine_helper.exe) built beside the test program.
std::string helper_exe_path();

// Environment of this process, in UTF-8; nullopt when unset.
std::optional<std::string> env(const std::string& name);
// Sets (nullopt: removes) a variable of this process for the lifetime of the object.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

// A child process started with CreateProcessW; terminated (if still running) when the
// object goes.
class Child {
  public:
    Child(const std::string& exe, const std::vector<std::string>& args);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool started() const { return info_.hProcess != nullptr; }
    DWORD pid() const { return info_.dwProcessId; }
    // Waits up to `ms` for the process to end; its exit code, or nullopt while it runs.
    std::optional<DWORD> wait(DWORD ms);

  private:
    PROCESS_INFORMATION info_{};
};

// The names in a folder ("." and ".." left out), sorted; empty when it cannot be listed.
std::vector<std::string> names_in(const std::string& folder);

// The 8.3 short form of an existing path; empty when the system gives none.
std::string short_name_of(const std::string& path);

}  // namespace wine_test
