// A small program the Wine tests start, copy and end:
//   sleep MS                 sleeps, then ends with 0 (a target for ending processes)
//   close-own-name           ends every other process of its own image name, then ends with 42
//   exit N                   ends with exit code N
//   record OUTFILE ARGS...   writes the arguments it received to OUTFILE
//   relaunch OUTFILE ARGS... relaunches itself elevated (run_as_admin_silent); the relaunched
//                            instance writes the arguments it received to OUTFILE
//   handle-open VALUE OUTFILE writes "1" to OUTFILE when the handle VALUE (decimal) is open
//                            in this process (inherited), else "0"
#include <windows.h>
// The Windows headers below build on windows.h, which must come first.
#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "installer/sysops/sysops.h"
#include "wine_support.h"

namespace {

constexpr wchar_t kRelaunchedVar[] = L"QOR_WINE_HELPER_RELAUNCHED";

std::vector<std::string> arguments() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(wine_test::utf8(argv[i]));
    LocalFree(argv);
    return args;
}

// Arguments separated by NUL bytes, written under a temporary name and renamed into place
// so the waiting test never reads half a file.
int record_arguments(const std::string& out_file, const std::vector<std::string>& args) {
    std::string bytes;
    for (const std::string& a : args) bytes += a + '\0';
    const std::string temp = out_file + ".part";
    if (!wine_test::write_bytes(temp, bytes)) return 4;
    return MoveFileExW(wine_test::wide(temp).c_str(), wine_test::wide(out_file).c_str(),
                       MOVEFILE_REPLACE_EXISTING)
               ? 0
               : 5;
}

std::string own_image_name() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring full(path, n);
    return wine_test::utf8(full.substr(full.find_last_of(L"\\/") + 1));
}

}  // namespace

int main() {
    const std::vector<std::string> args = arguments();
    if (args.empty()) return 2;
    const std::string& mode = args[0];

    if (mode == "sleep" && args.size() == 2) {
        Sleep(static_cast<DWORD>(std::stoul(args[1])));
        return 0;
    }
    if (mode == "exit" && args.size() == 2) return static_cast<int>(std::stoul(args[1]));
    if (mode == "record" && args.size() >= 2) return record_arguments(args[1], args);
    if (mode == "handle-open" && args.size() == 3) {
        const auto value = static_cast<std::uintptr_t>(std::stoull(args[1]));
        DWORD flags = 0;
        const bool open = GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != 0;
        return wine_test::write_bytes(args[2], open ? "1" : "0") ? 0 : 4;
    }
    if (mode == "close-own-name") {
        varnel::close_process(own_image_name());
        return 42;  // an exit code that ending the process by force would not give
    }
    if (mode == "relaunch" && args.size() >= 2) {
        if (GetEnvironmentVariableW(kRelaunchedVar, nullptr, 0) != 0)
            return record_arguments(args[1], args);
        SetEnvironmentVariableW(kRelaunchedVar, L"1");
        varnel::run_as_admin_silent();
        return 3;  // not reached: the operation ends the process
    }
    return 2;
}
