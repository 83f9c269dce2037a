// The running processes, for ending processes by image name without ever ending our own.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace varnel::win {

// Ids of the running processes whose image name equals `image_name` (ignoring letter case,
// as Windows compares file names), leaving out the calling process.
std::vector<DWORD> processes_named(const std::wstring& image_name);

// True when the calling process's own image name equals `image_name`, ignoring case.
bool is_own_image_name(const std::wstring& image_name);

}  // namespace varnel::win
