// One installer at a time in a folder on Windows: a named mutex named after the folder's
// identity, so every name that reaches the folder (its 8.3 name, other letter case) meets the
// same hold.
#pragma once

#include <memory>
#include <string>

#include "installer/sysops/platform.h"

namespace varnel::win {

// Holds the existing folder `path`; with `wait` false, nullptr at once (and `error` empty)
// when another run holds it; nullptr with the reason when the folder cannot be opened. The
// hold belongs to the calling thread, which gives it up by destroying it; a thread that ends
// while holding it leaves it to the next one that waits.
std::unique_ptr<FolderHold> hold_folder(const std::string& path, bool wait, std::string& error);

}  // namespace varnel::win
