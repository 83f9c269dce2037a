// Finding the program inside the extraction folder into which the packaged installer
// unpacked its payload.
#include "installer/sysops/path_join.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"

namespace varnel {

PayloadLocation _find_embedded(const std::string& extraction_dir, const Config& cfg) {
    Platform& p = platform();
    const std::string direct_exe = join_path(p, extraction_dir, cfg.exe_filename);
    if (cfg.one_file) return {direct_exe, direct_exe};

    const std::string folder = join_path(p, extraction_dir, cfg.folder_name);
    const std::string exe = join_path(p, folder, cfg.exe_filename);
    if (p.exists(exe)) return {exe, folder};

    // The program folder may carry another name: take the first listed sub-folder that
    // holds the program file; only the first level is searched.
    try {
        for (const DirectoryEntry& entry : p.list_directory(extraction_dir)) {
            const std::string candidate_dir = join_path(p, extraction_dir, entry.name);
            if (!p.is_directory(candidate_dir)) continue;
            const std::string candidate_exe = join_path(p, candidate_dir, cfg.exe_filename);
            if (p.exists(candidate_exe)) return {candidate_exe, candidate_dir};
        }
    } catch (...) {
        // An unreadable folder ends the search; the caller checks the answer below.
    }
    return {direct_exe, direct_exe};
}

}  // namespace varnel
