#include "installer/sysops/win/shell_link.h"

#include <windows.h>
// The Windows headers below build on windows.h, which must come first.
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <iterator>

namespace varnel::win {
namespace {

// COM for the current thread, released again only if this call initialised it.
class ComScope {
  public:
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    // A thread already in the other apartment model can still create the link object.
    bool usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

  private:
    HRESULT hr_;
};

template <typename T>
struct ComPtr {
    T* p = nullptr;
    ~ComPtr() {
        if (p != nullptr) p->Release();
    }
};

}  // namespace

bool save_shell_link(const std::wstring& target, const std::wstring& link_path,
                     const std::wstring& working_dir, const std::wstring& icon) {
    ComScope com;
    if (!com.usable()) return false;

    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link.p)))) {
        return false;
    }
    if (FAILED(link.p->SetPath(target.c_str()))) return false;
    if (FAILED(link.p->SetWorkingDirectory(working_dir.c_str()))) return false;
    if (!icon.empty() && FAILED(link.p->SetIconLocation(icon.c_str(), 0))) return false;

    ComPtr<IPersistFile> file;
    if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p)))) {
        return false;
    }
    return SUCCEEDED(file.p->Save(link_path.c_str(), TRUE));
}

std::wstring read_shell_link_target(const std::wstring& link_path) {
    ComScope com;
    if (!com.usable()) return {};
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link.p)))) {
        return {};
    }
    ComPtr<IPersistFile> file;
    if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p)))) {
        return {};
    }
    if (FAILED(file.p->Load(link_path.c_str(), STGM_READ))) return {};
    // The target as the shell starts it: from the link's item list (the path text may keep
    // only an ANSI copy, which loses letters outside the code page). Nothing is resolved,
    // which could search the disk or the network.
    wchar_t target[32768] = {};
    PIDLIST_ABSOLUTE items = nullptr;
    if (SUCCEEDED(link.p->GetIDList(&items)) && items != nullptr) {
        const bool got = SHGetPathFromIDListEx(items, target, static_cast<DWORD>(std::size(target)),
                                               GPFIDL_DEFAULT) != FALSE;
        CoTaskMemFree(items);
        if (got && target[0] != L'\0') return target;
    }
    if (FAILED(link.p->GetPath(target, static_cast<int>(std::size(target)), nullptr, SLGP_RAWPATH)))
        return {};
    return target;
}

}  // namespace varnel::win
