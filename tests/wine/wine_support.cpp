/*
 * Small Win32 utilities for tests, built on UTF-8 strings that are converted to UTF-16 at each
 * system call. Temporary folders get names from a per-process suffix plus a per-process counter,
 * and are deleted recursively on destruction. Environment variables and child processes are
 * handled by RAII classes: ScopedEnv restores the previous value, and Child kills a process that
 * is still running. Other helpers read and write files, list folder entries, find the helper
 * program beside the running executable and query short path names.
 */
#include "wine_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "installer/sysops/windows_args.h"

namespace wine_test {

// Two passes: the first call, with a null buffer, returns the needed length in UTF-16 units, and
// the second fills the buffer. An empty input returns early because a zero-length call reports 0,
// the same value as failure. For example, the 2-byte UTF-8 "é" gives n = 1.
std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// Mirror of wide(): it measures first, then converts. For example, L"é" gives n = 2 bytes.
std::string utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

// A function-local static, so it is built once per process and every call returns the same
// "<pid>_<number below 10^9>". The seed puts one random_device draw in the high 32 bits and XORs
// in a second draw and the tick count.
std::string unique_suffix() {
    static const std::string suffix = [] {
        std::random_device rd;
        std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^ GetTickCount64());
        return std::to_string(GetCurrentProcessId()) + "_" + std::to_string(gen() % 1000000000ULL);
    }();
    return suffix;
}

// The shared suffix keeps processes apart, and the counter keeps folders within one process apart:
// the second folder in a process becomes "..._qor_wine_<suffix>_1".
TempFolder::TempFolder() {
    static int counter = 0;
    wchar_t base[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, base);
    std::string root = utf8(std::wstring(base, n));
    // GetTempPathW ends with a backslash, so it is dropped to make the join below add exactly one.
    if (!root.empty() && root.back() == '\\') root.pop_back();
    path_ = root + "\\qor_wine_" + unique_suffix() + "_" + std::to_string(counter++);
    // Uses the throwing overload, so a folder that cannot be created fails the constructor.
    std::filesystem::create_directories(std::filesystem::path(wide(path_)));
}

// The error_code overload keeps the destructor from throwing, and a folder that cannot be removed
// is left behind silently.
TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(wide(path_)), ignored);
}

// Binary mode returns the bytes unchanged, and an empty file gives an empty string rather than
// nullopt.
std::optional<std::string> read_bytes(const std::string& path) {
    std::ifstream in(std::filesystem::path(wide(path)), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(std::filesystem::path(wide(path)), std::ios::binary | std::ios::trunc);
    out << bytes;
    // Success is judged after the flush, so failures to open or write both report false.
    return static_cast<bool>(out.flush());
}

std::string helper_exe_path() {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, n);
    // Keeps everything up to the last slash or backslash. If there is none, npos + 1 wraps to 0
    // and only the bare name is returned. For example, "C:\t\run.exe" becomes
    // "C:\t\qor_wine_helper.exe".
    return utf8(path.substr(0, path.find_last_of(L"\\/") + 1)) + "qor_wine_helper.exe";
}

std::optional<std::string> env(const std::string& name) {
    const std::wstring key = wide(name);
    // Clearing the error first lets a zero size tell an unset variable from one set to empty.
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
    if (size == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    // The size includes the terminating null, and the second call returns the length without it,
    // so "ab" gives size 3 and n 2.
    std::wstring value(size, L'\0');
    const DWORD n = GetEnvironmentVariableW(key.c_str(), value.data(), size);
    value.resize(n);
    return utf8(value);
}

// saved_ reads name_ in the initializer list, which depends on name_ being declared first.
ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), saved_(env(name_)) {
    SetEnvironmentVariableW(wide(name_).c_str(), value ? wide(*value).c_str() : nullptr);
}

ScopedEnv::~ScopedEnv() {
    // Restores the value seen at construction, so several objects on one name must end in reverse
    // order to leave the original value.
    SetEnvironmentVariableW(wide(name_).c_str(), saved_ ? wide(*saved_).c_str() : nullptr);
}

Child::Child(const std::string& exe, const std::vector<std::string>& args) {
    std::string line = varnel::quote_windows_argument(exe);
    for (const std::string& a : args) line += " " + varnel::quote_windows_argument(a);
    // Kept as a named writable buffer because CreateProcessW may modify the command line it is
    // given.
    std::wstring command = wide(line);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(wide(exe).c_str(), command.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info_)) {
        // A failed start leaves zeroed info, so started() is false and wait() and the destructor
        // do nothing.
        info_ = PROCESS_INFORMATION{};
    }
}

Child::~Child() {
    if (info_.hProcess == nullptr) return;
    // A zero timeout only polls. A process that is still running is killed with exit code 99 and
    // given up to 5 s to end before its handles are closed.
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(info_.hProcess, 99);
        WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

std::optional<DWORD> Child::wait(DWORD ms) {
    if (info_.hProcess == nullptr) return std::nullopt;
    // Timeouts and wait failures both give nullopt; the exit code is read only once the process
    // has ended.
    if (WaitForSingleObject(info_.hProcess, ms) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW(wide(folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") names.push_back(utf8(name));
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    // Sorting the UTF-8 bytes makes the result independent of enumeration order, so "A" comes
    // before "b".
    std::sort(names.begin(), names.end());
    return names;
}

std::string short_name_of(const std::string& path) {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetShortPathNameW(wide(path).c_str(), buffer, MAX_PATH + 1);
    // On success n excludes the null. A buffer that is too small yields the required size, which
    // is larger than MAX_PATH.
    if (n == 0 || n > MAX_PATH) return {};
    return utf8(std::wstring(buffer, n));
}

}  // namespace wine_test
