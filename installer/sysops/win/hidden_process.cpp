#include "installer/sysops/win/hidden_process.h"

#include <vector>

#include "installer/sysops/win/unique_handle.h"
#include "installer/sysops/win/wide_text.h"
#include "installer/sysops/windows_args.h"

namespace varnel::win {
namespace {

// A process attribute list naming the only handle a child may inherit.
class HandleList {
  public:
    explicit HandleList(HANDLE handle) : handle_(handle) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        buffer_.resize(size);
        auto* list = attributes();
        if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        initialised_ = true;
        ready_ = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &handle_,
                                           sizeof(handle_), nullptr, nullptr) != 0;
    }
    ~HandleList() {
        if (initialised_) DeleteProcThreadAttributeList(attributes());
    }
    HandleList(const HandleList&) = delete;
    HandleList& operator=(const HandleList&) = delete;

    bool ready() const { return ready_; }
    LPPROC_THREAD_ATTRIBUTE_LIST attributes() {
        return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
    }

  private:
    HANDLE handle_;  // the attribute list points here: it must stay in place
    std::vector<unsigned char> buffer_;
    bool initialised_ = false;
    bool ready_ = false;
};

}  // namespace

std::wstring system_tool_path(const wchar_t* file_name) {
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    std::wstring path = n > 0 && n < MAX_PATH ? std::wstring(folder, n) : L"C:\\Windows\\System32";
    if (path.back() != L'\\') path += L'\\';
    return path + file_name;
}

HiddenRun run_hidden(const std::wstring& application, const std::vector<std::string>& arguments,
                     std::optional<std::chrono::milliseconds> timeout) {
    HiddenRun run;

    std::string command_line = quote_windows_argument(to_utf8(application));
    for (const std::string& arg : arguments) command_line += ' ' + quote_windows_argument(arg);
    std::wstring command = to_wide(command_line);  // CreateProcessW may write into it

    // The tool's output is of no interest: all three standard handles go to NUL.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const UniqueHandle nul_file(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                            OPEN_EXISTING, 0, nullptr));
    if (!nul_file.valid()) return run;
    const HANDLE nul = nul_file.get();

    // Handle inheritance must be on for the standard handles, but the child gets only the
    // NUL handle: an explicit list keeps every other inheritable handle of the installer
    // (files, pipes, the payload) out of the tool.
    HandleList inherit(nul);
    if (!inherit.ready()) return run;

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nul;
    startup.StartupInfo.hStdOutput = nul;
    startup.StartupInfo.hStdError = nul;
    startup.lpAttributeList = inherit.attributes();

    PROCESS_INFORMATION info{};
    if (!CreateProcessW(application.c_str(), command.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                        &startup.StartupInfo, &info)) {
        return run;
    }
    const UniqueHandle process(info.hProcess);
    const UniqueHandle thread(info.hThread);
    run.started = true;

    const DWORD wait_ms = timeout ? static_cast<DWORD>(timeout->count()) : INFINITE;
    if (WaitForSingleObject(process.get(), wait_ms) == WAIT_OBJECT_0) {
        run.finished = GetExitCodeProcess(process.get(), &run.exit_code) != 0;
    } else {
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), 5000);
    }
    return run;
}

}  // namespace varnel::win
