// The payload copies of the installation worker. They run on the worker's thread and report
// progress through a sink (the installer window posts each report to its event loop). The
// bar moves from `progress_lo` to `progress_hi`; reports are throttled to one per 0.08 s,
// the first always passing. The file work (sizes, listings, the copies themselves) is the
// platform's; the walk, the throttle and the progress arithmetic are here. Every error of
// sizing, opening, reading, writing, making a folder or reporting reaches the caller as an
// exception.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "installer/sysops/platform.h"

namespace varnel {

class CopyProgressSink {
  public:
    virtual ~CopyProgressSink() = default;
    // File copy: the bar shows `percent` (also the final report, with progress_hi).
    virtual void progress(int percent) = 0;
    // Folder copy: the bar shows `percent` and the status line "Copying: " + `rel`.
    virtual void file(int percent, const std::string& rel) = 0;
};

// Seconds of the system clock, with fraction. Replaceable so that the throttle can be
// tested without depending on the machine's speed.
using SecondsClock = std::function<double()>;
double system_seconds();

// The bar value for a fraction done: the whole part of lo + (hi - lo) * frac, not clamped.
int progress_percent(int progress_lo, int progress_hi, double frac);

// Chunk size of the one-file copy.
inline constexpr std::size_t kCopyChunkSize = 8 * 1024 * 1024;

// The files a copy put at names where nothing stood before (full destination paths, in
// order): what a failed first installation removes again.
using NewFiles = std::vector<std::string>;

// Copies the file `src` onto `dst` (its folder must exist) in 8 MiB chunks, into a new file
// that gets the source's timestamps and permission bits (errors of that step are ignored) and
// is then renamed over `dst`. An empty source reports nothing; any other reports a final
// progress_hi after closing.
void copy_file_animated(Platform& sys, const std::string& src, const std::string& dst,
                        int progress_lo, int progress_hi, CopyProgressSink& sink,
                        const SecondsClock& now = system_seconds, NewFiles* new_files = nullptr);

// Copies every file below `src_dir` to the same relative place below `dst_dir`, with its
// timestamps and permission bits, making folders as needed and replacing files that exist.
// Files are gathered first, top-down in listing order; links to folders are not followed,
// unlistable folders are skipped, a missing `src_dir` copies nothing. The last file always
// reports, so the bar ends at progress_hi.
void copytree_animated(Platform& sys, const std::string& src_dir, const std::string& dst_dir,
                       int progress_lo, int progress_hi, CopyProgressSink& sink,
                       const SecondsClock& now = system_seconds, NewFiles* new_files = nullptr);

// The files below `src_dir` as the folder copy gathers them: paths relative to it, with the
// platform's separators, top-down in listing order.
std::vector<std::string> tree_files(Platform& sys, const std::string& src_dir);

// The worker's fallback copies after a failed attempt: plain, no reports, and carrying on
// past every error (a partial copy is better than none; the caller checks the result).
void copy_file_plain(Platform& sys, const std::string& src, const std::string& dst,
                     NewFiles* new_files = nullptr);
void copy_tree_plain(Platform& sys, const std::string& src_dir, const std::string& dst_dir,
                     NewFiles* new_files = nullptr);

}  // namespace varnel
