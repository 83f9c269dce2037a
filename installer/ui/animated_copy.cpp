/*
 * Copies the installer's payload. gather first walks the source tree into a list of files with
 * their relative paths. copytree_animated then copies that list through the platform's TreeWriter,
 * reporting through a shared Throttle. copy_file_animated streams one file through a
 * ChunkedFileCopy. The plain variants walk and copy at the same time and swallow errors. Each copy
 * appends a path to NewFiles only when nothing stood at that destination before.
 */
#include "installer/ui/animated_copy.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "installer/sysops/path_join.h"

namespace varnel {
namespace {

// Holds the clock by reference, so the SecondsClock passed in must outlive the throttle.
class Throttle {
  public:
    explicit Throttle(const SecondsClock& now) : now_(now) {}
    // True when more than 0.08 s passed since the last report (always on the first call,
    // since the last report is taken to be at time 0); the report time is then moved.
    bool let_through() {
        const double t = now_();
        // The test is strict: with reports let through at t = 1.00, a call at 1.05 is held, one at
        // exactly 1.08 is held, and one at 1.09 passes.
        if (t - last_ui_update_ > 0.08) {
            last_ui_update_ = t;
            return true;
        }
        return false;
    }

  private:
    const SecondsClock& now_;
    double last_ui_update_ = 0.0;
};

// The full source path and the same path relative to the walk's root.
struct FileEntry {
    std::string full;
    std::string rel;
};

// Whether a listed entry is a folder to walk into: links to folders are neither followed nor
// copied.
bool is_folder(const DirectoryEntry& entry) { return entry.kind == EntryKind::Folder; }
// A link that sys.is_directory reports as a folder is left out; any other link is gathered as a
// file.
bool is_folder_link(Platform& sys, const DirectoryEntry& entry, const std::string& full) {
    return entry.kind == EntryKind::Link && sys.is_directory(full);
}

// Top-down walk in listing order: the files of a folder, then each sub-folder in turn.
// Unlistable folders are skipped.
void gather(Platform& sys, const std::string& dir, const std::string& rel,
            std::vector<FileEntry>& out) {
    std::vector<DirectoryEntry> entries;
    try {
        entries = sys.list_directory(dir);
    } catch (...) {
        // A folder that cannot be listed is dropped together with everything below it, silently.
        return;
    }
    // Sub-folders are held back until this folder's files are out. For a.txt, sub/b.txt and c.txt
    // this gives the order a.txt, c.txt, sub/b.txt.
    std::vector<std::pair<std::string, std::string>> subfolders;
    for (const DirectoryEntry& entry : entries) {
        const std::string full = join_path(sys, dir, entry.name);
        const std::string entry_rel = join_path(sys, rel, entry.name);
        if (is_folder(entry))
            subfolders.emplace_back(full, entry_rel);
        else if (!is_folder_link(sys, entry, full))
            out.push_back({full, entry_rel});
    }
    for (const auto& [path, sub_rel] : subfolders) gather(sys, path, sub_rel, out);
}

void note_copy(Platform& sys, bool was_new, const std::string& dst_dir, const std::string& rel,
               NewFiles* new_files) {
    // The recorded path is dst_dir joined with rel, and only when the writer reported the
    // destination as new.
    if (was_new && new_files) new_files->push_back(join_path(sys, dst_dir, rel));
}

// The plain copy's walk: each folder is made, then walked into where it is listed; every
// error is passed over.
void copy_tree_plain_below(Platform& sys, TreeWriter& writer, const std::string& src_dir,
                           const std::string& dst_dir, const std::string& rel,
                           NewFiles* new_files) {
    std::vector<DirectoryEntry> entries;
    try {
        entries = sys.list_directory(src_dir);
    } catch (...) {
        return;
    }
    for (const DirectoryEntry& entry : entries) {
        const std::string full = join_path(sys, src_dir, entry.name);
        const std::string entry_rel = join_path(sys, rel, entry.name);
        // Each entry has its own try, so a failing file or sub-folder walk loses only that entry
        // and the walk goes on with its siblings.
        try {
            if (is_folder(entry)) {
                // The recursion keeps dst_dir and extends rel, so the writer places every file
                // relative to the one destination root.
                copy_tree_plain_below(sys, writer, full, dst_dir, entry_rel, new_files);
            } else if (!is_folder_link(sys, entry, full)) {
                note_copy(sys, writer.copy(full, entry_rel), dst_dir, entry_rel, new_files);
            }
        } catch (...) {
            // Carry on with the next entry; the caller checks whether the program landed.
        }
    }
}

}  // namespace

double system_seconds() {
    using namespace std::chrono;
    // Seconds since the epoch, with fraction, so the throttle's differences are in seconds.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

int progress_percent(int progress_lo, int progress_hi, double frac) {
    // Truncation, not rounding: with lo 0 and hi 100, a fraction of 0.999 gives 99, so hi is
    // reached only at a fraction of 1.
    return static_cast<int>(std::trunc(progress_lo + (progress_hi - progress_lo) * frac));
}

void copy_file_animated(Platform& sys, const std::string& src, const std::string& dst,
                        int progress_lo, int progress_hi, CopyProgressSink& sink,
                        const SecondsClock& now, NewFiles* new_files) {
    std::string error;
    const std::optional<std::uintmax_t> size = sys.file_size(src, error);
    if (!size) throw std::runtime_error("Could not read the size of " + src + ": " + error);
    const std::uintmax_t total = *size;
    std::uintmax_t copied = 0;
    Throttle throttle(now);
    // Checked before the copy opens dst, since afterwards dst would always exist.
    const bool was_new = sys.entry_kind(dst) == EntryKind::Missing;
    const std::unique_ptr<ChunkedFileCopy> files = sys.open_chunked_copy(src, dst);
    for (;;) {
        const std::uintmax_t got = files->next_chunk(kCopyChunkSize);
        // A zero-byte chunk ends the copy; each chunk is at most kCopyChunkSize.
        if (got == 0) break;
        copied += got;
        // The size check keeps the division away from zero. For a 20 MiB file with lo 0 and hi
        // 100, the chunks of 8, 8 and 4 MiB give 40, 80 and 100, where the throttle allows.
        if (total > 0 && throttle.let_through()) {
            const double frac = static_cast<double>(copied) / static_cast<double>(total);
            sink.progress(progress_percent(progress_lo, progress_hi, frac));
        }
    }
    // Closing comes before recording and the final report, so a failed close throws before dst is
    // listed as new.
    files->close();
    if (was_new && new_files) new_files->push_back(dst);
    if (total > 0) sink.progress(progress_hi);
}

void copytree_animated(Platform& sys, const std::string& src_dir, const std::string& dst_dir,
                       int progress_lo, int progress_hi, CopyProgressSink& sink,
                       const SecondsClock& now, NewFiles* new_files) {
    std::vector<FileEntry> all_files;
    gather(sys, src_dir, std::string(), all_files);
    // Clamping to 1 only guards the division: with no files the loop does not run and nothing is
    // reported.
    const std::size_t total = all_files.empty() ? 1 : all_files.size();
    Throttle throttle(now);
    const std::unique_ptr<TreeWriter> writer = sys.make_tree_writer(dst_dir);
    for (std::size_t i = 0; i < all_files.size(); ++i) {
        const FileEntry& entry = all_files[i];
        note_copy(sys, writer->copy(entry.full, entry.rel), dst_dir, entry.rel, new_files);
        const bool last = i + 1 == all_files.size();
        // For 3 files with lo 20 and hi 80, the first report is 20 + 60 / 3 = 40, and the last is
        // always 80.
        if (throttle.let_through() || last) {
            const double frac = static_cast<double>(i + 1) / static_cast<double>(total);
            sink.file(progress_percent(progress_lo, progress_hi, frac), entry.rel);
        }
    }
}

std::vector<std::string> tree_files(Platform& sys, const std::string& src_dir) {
    std::vector<FileEntry> all_files;
    gather(sys, src_dir, std::string(), all_files);
    std::vector<std::string> rels;
    for (FileEntry& entry : all_files) rels.push_back(std::move(entry.rel));
    return rels;
}

void copy_file_plain(Platform& sys, const std::string& src, const std::string& dst,
                     NewFiles* new_files) {
    try {
        const std::string folder = parent_folder(sys, dst);
        // For the destination C:\App\x.exe, the folder is C:\App and the name is the text after it
        // and one separator, x.exe. With no parent folder, the whole dst is the name.
        const std::string name = folder.empty() ? dst : dst.substr(folder.size() + 1);
        if (sys.make_tree_writer(folder)->copy(src, name) && new_files) new_files->push_back(dst);
    } catch (...) {
    }
}

void copy_tree_plain(Platform& sys, const std::string& src_dir, const std::string& dst_dir,
                     NewFiles* new_files) {
    // Any exception from making the writer or from the walk is swallowed, and the caller checks
    // the result.
    try {
        const std::unique_ptr<TreeWriter> writer = sys.make_tree_writer(dst_dir);
        copy_tree_plain_below(sys, *writer, src_dir, dst_dir, std::string(), new_files);
    } catch (...) {
    }
}

}  // namespace varnel
