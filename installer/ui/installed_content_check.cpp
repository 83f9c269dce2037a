/*
 * Checks that each installed program file holds the built content by comparing digests.
 * installed_tree_mismatch takes its list of files from the build record when there is one, else
 * from the source folder, and hands each file to installed_file_mismatch. That function takes the
 * expected digest from the record or from hashing the source file. The first mismatch or read
 * error is returned as text.
 */
#include "installer/ui/installed_content_check.h"

#include "installer/sysops/path_join.h"
#include "installer/ui/animated_copy.h"

namespace varnel {
namespace {

// A record's path ('/' between its parts) with the platform's separators, below `folder`.
std::string below(Platform& sys, const std::string& folder, const std::string& rel) {
    std::string path = folder;
    std::size_t start = 0;
    // Joins each '/'-separated part in turn; "bin/app" gives join(join(folder, "bin"), "app"). On
    // the last part, cut is npos, and substr then takes the rest of the string.
    for (;;) {
        const auto cut = rel.find('/', start);
        path = join_path(sys, path, rel.substr(start, cut - start));
        if (cut == std::string::npos) return path;
        start = cut + 1;
    }
}

}  // namespace

std::optional<std::string> installed_file_mismatch(Platform& sys, const std::string& src,
                                                   const std::string& dst,
                                                   const std::optional<qor::Digest>& expected) {
    std::string error;
    std::optional<qor::Digest> want = expected;
    // The source is hashed only when no expected digest was given.
    if (!want) want = sys.file_digest(src, error);
    if (!want) return src + ": " + error;
    const std::optional<qor::Digest> got = sys.file_digest(dst, error);
    if (!got) return dst + ": " + error;
    if (*got != *want) return dst + ": the content differs from the installer's";
    return std::nullopt;
}

std::optional<std::string> installed_tree_mismatch(
    Platform& sys, const std::string& src_dir, const std::string& dst_dir,
    const std::optional<std::vector<qor::ShippedFile>>& record) {
    if (record) {
        // An empty payload counts as a failure, not as a match.
        if (record->empty()) return src_dir + ": no program files";
        for (const qor::ShippedFile& file : *record) {
            const std::string rel_dst = below(sys, dst_dir, file.path);
            // The recorded digest is always set here, so the empty source path is never read.
            if (auto bad = installed_file_mismatch(sys, std::string(), rel_dst, file.digest))
                return bad;
        }
        return std::nullopt;
    }
    const std::vector<std::string> files = tree_files(sys, src_dir);
    if (files.empty()) return src_dir + ": no program files";
    for (const std::string& rel : files) {
        if (auto bad = installed_file_mismatch(sys, join_path(sys, src_dir, rel),
                                               join_path(sys, dst_dir, rel)))
            return bad;
    }
    return std::nullopt;
}

}  // namespace varnel
