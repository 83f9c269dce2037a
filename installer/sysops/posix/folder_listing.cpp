/*
 * Lists a folder through opendir and readdir, leaving out the self and parent entries, and tags
 * each entry with a kind. The kind comes from the entry's d_type where the file system fills it
 * in; otherwise fstatat runs on the open listing's descriptor without following links.
 * kind_of_mode maps a stat mode to the same kinds, and list_folder reports open and read failures
 * as std::system_error carrying errno and the path.
 */
#include "installer/sysops/posix/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

namespace varnel::posix {
namespace {

// The kind from the listing itself, without a call per entry; lstat where it is not known.
EntryKind kind_of(DIR* dir, const dirent& entry) {
    switch (entry.d_type) {
        case DT_LNK:
            return EntryKind::Link;
        case DT_REG:
            return EntryKind::File;
        case DT_DIR:
            return EntryKind::Folder;
        case DT_UNKNOWN:
            break;
        default:
            return EntryKind::Other;
    }
    // fstatat relative to dirfd looks the name up in the very folder being read, never against the
    // current directory, and AT_SYMLINK_NOFOLLOW makes a link report as Link.
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::Missing;  // gone since it was listed
    return kind_of_mode(st.st_mode);
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

EntryKind kind_of_mode(mode_t mode) {
    if (S_ISLNK(mode)) return EntryKind::Link;
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    return EntryKind::Other;
}

std::vector<DirectoryEntry> list_folder(const std::string& path) {
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
    if (!dir) throw std::system_error(errno, std::generic_category(), path);
    std::vector<DirectoryEntry> entries;
    for (;;) {
        // readdir returns null both at the end and on error, and only an errno cleared beforehand
        // tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) throw std::system_error(errno, std::generic_category(), path);
            return entries;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        entries.push_back({entry->d_name, kind_of(dir.get(), *entry)});
    }
}

}  // namespace varnel::posix
