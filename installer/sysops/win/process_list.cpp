#include "installer/sysops/win/process_list.h"

#include <tlhelp32.h>

#include <utility>
#include <vector>

#include "installer/sysops/win/file_identity.h"
#include "installer/sysops/win/path_compare.h"
#include "installer/sysops/win/unique_handle.h"

namespace varnel::win {

bool end_processes_of_program(HANDLE folder, const std::wstring& program_path) {
    // The program file itself: a link or a folder standing there is no program file.
    const DWORD a = GetFileAttributesW(program_path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES ||
        (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return true;
    const auto program = identity_at(program_path, true);
    const auto held_folder = identity_of(folder);
    if (!program || !held_folder) return true;
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid()) return false;
    const DWORD self = GetCurrentProcessId();
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    std::vector<UniqueHandle> ended;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == self) continue;
        // The image path asked of the process itself, through the handle that then ends it:
        // the id cannot have passed to another process in between.
        UniqueHandle process(
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                        entry.th32ProcessID));
        if (!process.valid()) continue;
        std::wstring image(32768, L'\0');
        DWORD size = static_cast<DWORD>(image.size());
        if (QueryFullProcessImageNameW(process.get(), 0, image.data(), &size)) {
            image.resize(size);
            // The image is the very file in the held folder: the same file, and its folder
            // the folder held open (a hard link elsewhere runs the same file from another
            // folder).
            const auto slash = image.find_last_of(L"\\/");
            const bool ours = same_windows_path(image, program_path) &&
                              identity_at(image, true) == program && slash != std::wstring::npos &&
                              identity_at(image.substr(0, slash), true) == held_folder;
            if (ours && TerminateProcess(process.get(), 1)) ended.push_back(std::move(process));
        }
    }
    // Until they are gone, their program files are still locked.
    for (const UniqueHandle& process : ended) WaitForSingleObject(process.get(), 5000);
    return true;
}

}  // namespace varnel::win
