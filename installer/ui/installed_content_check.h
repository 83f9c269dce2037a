// The success test of a copy attempt: every installed program file holds what was built.
// Each file is compared by its digest with the build's record of the payload when there is
// one, else with the digest of the file it was copied from. Free of Qt.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "digest/digest.h"
#include "installer/sysops/platform.h"

namespace varnel {

// Compares each file of the folder payload `src_dir` (or of `record`, paths with '/') with
// the file of the same relative path below `dst_dir`. Returns the first installed file that is
// missing or differs, with the reason; nullopt when all match. A payload without files fails.
std::optional<std::string> installed_tree_mismatch(
    Platform& sys, const std::string& src_dir, const std::string& dst_dir,
    const std::optional<std::vector<qor::ShippedFile>>& record = std::nullopt);

// The same for one file copied from `src` to `dst`.
std::optional<std::string> installed_file_mismatch(
    Platform& sys, const std::string& src, const std::string& dst,
    const std::optional<qor::Digest>& expected = std::nullopt);

}  // namespace varnel
