// A small program the Wine tests start, copy and end:
//   sleep MS                 sleeps, then ends with 0 (a target for ending processes)
//   hold FILE MS             creates FILE, held open and shared with no one while it runs,
//                            then sleeps as sleep does: the file tells whether it still runs
//   close-program PATH       ends every other process of the program file PATH, then ends
//                            with 42
//   uninstall OUT KEY RECORD uninstalls the installation it was started from (KEY: the uninstall
//                            entry's key, RECORD: a file with the shipped files' record),
//                            writes the closing text to OUT and ends with the uninstaller's code
//   exit N                   ends with exit code N
//   record OUTFILE ARGS...   writes the arguments it received to OUTFILE
//   relaunch OUTFILE ARGS... relaunches itself elevated (run_as_admin_silent); the relaunched
//                            instance writes the arguments it received to OUTFILE
//   handle-open VALUE OUTFILE writes "1" to OUTFILE when the handle VALUE (decimal) is open
//                            in this process (inherited), else "0"
//   uninstall OUT KEY RECORD PROGRAM   as uninstall, the request naming the program as PROGRAM
//   own-file-replaced OUTFILE moves its own program file aside to NAME.old, puts a copy at its
//                            name and writes whether each of the two is the running program:
//                            "<NAME>=0|1 <NAME>.old=0|1"
#include <windows.h>
// The Windows headers below build on windows.h, which must come first.
#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "digest/digest.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "installer/sysops/uninstall_summary.h"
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

// The uninstaller as the program runs it after the question was answered Yes.
int uninstall(const std::string& out_file, const std::string& key, const std::string& record,
              const std::string& program_path) {
    const auto text = wine_test::read_bytes(record);
    const auto shipped = text ? qor::parse_manifest(*text) : std::nullopt;
    if (!shipped) return 6;
    varnel::Config cfg = varnel::shipped_config();
    cfg.reg_uninstall_path = key;
    varnel::UninstallRequest request;
    request.program_path = program_path;
    request.payload_files = *shipped;
    const varnel::UninstallReport report = varnel::uninstall_installation(request, cfg);
    if (!wine_test::write_bytes(out_file, varnel::uninstall_summary(report, cfg))) return 4;
    return varnel::uninstall_incomplete(report) ? 1 : 0;
}

// A file put at the running program's name after it started: the old image moved aside, a
// byte-for-byte copy of it in its place.
int replace_own_file(const std::string& out_file) {
    const std::string own = varnel::platform().executable_path();
    const std::string moved = own + ".old";
    if (!MoveFileExW(wine_test::wide(own).c_str(), wine_test::wide(moved).c_str(), 0) ||
        !CopyFileW(wine_test::wide(moved).c_str(), wine_test::wide(own).c_str(), TRUE))
        return 5;
    const std::string folder_path = own.substr(0, own.find_last_of('\\'));
    const std::string name = own.substr(folder_path.size() + 1);
    std::string error;
    const auto folder = varnel::platform().open_folder(folder_path, error);
    if (!folder) return 6;
    const auto answer = [&](const std::string& n) {
        return n + "=" + (folder->is_running_program(n) ? "1" : "0");
    };
    return wine_test::write_bytes(out_file, answer(name) + " " + answer(name + ".old")) ? 0 : 4;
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
    if (mode == "hold" && args.size() == 3) {
        // Held until this process ends: closing it is the system's job, by design.
        const HANDLE held = CreateFileW(wine_test::wide(args[1]).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE) return 4;
        Sleep(static_cast<DWORD>(std::stoul(args[2])));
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
    if (mode == "close-program" && args.size() == 2) {
        varnel::close_process(args[1]);
        return 42;  // an exit code that ending the process by force would not give
    }
    if (mode == "uninstall" && (args.size() == 4 || args.size() == 5)) {
        const std::string program =
            args.size() == 5 ? args[4] : varnel::platform().executable_path();
        return uninstall(args[1], args[2], args[3], program);
    }
    if (mode == "own-file-replaced" && args.size() == 2) return replace_own_file(args[1]);
    if (mode == "relaunch" && args.size() >= 2) {
        if (GetEnvironmentVariableW(kRelaunchedVar, nullptr, 0) != 0)
            return record_arguments(args[1], args);
        SetEnvironmentVariableW(kRelaunchedVar, L"1");
        varnel::run_as_admin_silent();
        return 3;  // not reached: the operation ends the process
    }
    return 2;
}
