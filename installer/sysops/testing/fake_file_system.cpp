// The fake's file system: folders, files, links and shortcuts in memory, with Windows-style
// or POSIX-style paths, and the faults a test plants in them.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>

#include "installer/sysops/path_join.h"
#include "installer/sysops/testing/fake_platform.h"

namespace varnel::testing {

// Windows-style paths count as absolute when they start with a drive letter, colon and separator,
// or with two separators; POSIX-style ones when they start with '/'; anything else is resolved
// against current_folder. Example (POSIX): current_folder "/home/u" and "../a" join to
// "/home/u/../a/", giving the parts "", "home", "a" and so "/home/a". Example (Windows):
// current_folder "C:\x" and "..\.." give only "C:", and the trailing separator added below makes
// "C:\".
std::string FakePlatform::absolute_path(const std::string& path) {
    const bool absolute =
        windows_style
            ? (path.size() >= 3 && path[1] == ':' && is_path_separator(path[2])) ||
                  (path.size() >= 2 && is_path_separator(path[0]) && is_path_separator(path[1]))
            : path.starts_with('/');
    if (absolute) return path;
    // The parts of the current folder and the path, "." dropped and ".." taking one away; the
    // first part (the drive, or the empty text before the root's '/') always stays.
    std::vector<std::string> parts;
    std::string part;
    const std::string joined = current_folder + path_separator() + path + path_separator();
    for (const char c : joined) {
        if (!is_path_separator(c)) {
            part += c;
            continue;
        }
        // A ".." never removes the first part, so climbing past the root stays at the root.
        if (part == "..") {
            if (parts.size() > 1) parts.pop_back();
        } else if ((!part.empty() && part != ".") || parts.empty()) {
            parts.push_back(part);
        }
        part.clear();
    }
    std::string out = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) out += path_separator() + parts[i];
    // With only the first part left, a separator is appended so the root comes out as "/" or "C:\"
    // and not as "" or "C:".
    if (parts.size() == 1) out += path_separator();
    return out;
}

// At least one character is kept, so "/" stays "/"; "C:\" becomes "C:", which is also how a drive
// root is keyed in dirs_.
std::string FakePlatform::strip_trailing_separators(const std::string& path) const {
    std::string p = path;
    while (p.size() > 1 && is_path_separator(p.back())) p.pop_back();
    return p;
}

// The parent is the text before the last separator once trailing ones are gone; "/a", "a" and ""
// all give "", which callers treat as having no folder to check or create.
std::string FakePlatform::parent_of(const std::string& path) const {
    const std::string p = strip_trailing_separators(path);
    for (std::size_t i = p.size(); i > 0; --i) {
        if (is_path_separator(p[i - 1])) return p.substr(0, i - 1);
    }
    return {};
}

// Failing here is an error in the test's setup, such as a file standing where a folder must go, so
// it throws instead of reporting.
void FakePlatform::add_dir(const std::string& path) {
    std::string error;
    if (!make_dirs(path, error)) throw std::logic_error("fake: cannot add " + path);
}

// Unlike store_file this records no event and ignores planted faults; rewriting an existing file
// keeps its first place in order_.
void FakePlatform::add_file(const std::string& path, const std::string& bytes) {
    const std::string parent = parent_of(path);
    if (!parent.empty()) add_dir(parent);
    if (!files_.count(path)) order_.push_back(path);
    files_[path] = bytes;
}

std::optional<std::string> FakePlatform::file(const std::string& path) const {
    const auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

// Chains of planted links are followed to their end. The reference points either into
// planted_links or at the argument, so it lives only as long as both do.
const std::string& FakePlatform::followed(const std::string& path) const {
    const std::string* at = &path;
    for (auto link = planted_links.find(*at); link != planted_links.end();
         link = planted_links.find(*at))
        at = &link->second;
    return *at;
}

// A dangling link leads to a path that is neither file nor folder, so it does not exist.
bool FakePlatform::exists(const std::string& path) {
    const std::string& at = followed(path);
    return files_.count(at) > 0 || dirs_.count(strip_trailing_separators(at)) > 0;
}

bool FakePlatform::is_directory(const std::string& path) {
    return dirs_.count(strip_trailing_separators(followed(path))) > 0;
}

bool FakePlatform::is_regular_file(const std::string& path) {
    return files_.count(followed(path)) > 0;
}

std::optional<std::uintmax_t> FakePlatform::file_size(const std::string& path, std::string& error) {
    const std::string& at = followed(path);
    // Unreadable is checked before existence, so an unreadable path reports access denied even if
    // nothing is stored there.
    if (unreadable.count(at)) {
        error = "Access is denied.";
        return std::nullopt;
    }
    const auto it = files_.find(at);
    if (it == files_.end()) {
        error = "The system cannot find the file specified.";
        return std::nullopt;
    }
    return it->second.size();
}

std::vector<DirectoryEntry> FakePlatform::list_directory(const std::string& path) {
    const std::string dir = strip_trailing_separators(path);
    if (unlistable.count(dir) || !dirs_.count(dir))
        throw std::runtime_error("The system cannot find the path specified.");
    std::vector<DirectoryEntry> entries;
    // Entries come in order_ (insertion) order, which gives tests a stable listing; a name is the
    // text after the folder and one separator.
    for (const std::string& entry : order_) {
        if (parent_of(entry) == dir)
            entries.push_back({entry.substr(dir.size() + 1), entry_kind(entry)});
    }
    // Links after the files and folders (a link over a file is listed once, as the link).
    for (const auto& [link, target] : planted_links) {
        // A link whose path is also a file or folder was already listed above, where entry_kind
        // reported it as a link.
        if (parent_of(link) == dir && !files_.count(link) && !dirs_.count(link))
            entries.push_back({link.substr(dir.size() + 1), EntryKind::Link});
    }
    return entries;
}

bool FakePlatform::create_directories(const std::string& path, std::string& error) {
    // The attempt is recorded before any planted failure, so tests see failed attempts too;
    // mkdir_failures matches the exact path text.
    events.push_back("mkdir " + path);
    if (const auto it = mkdir_failures.find(path); it != mkdir_failures.end()) {
        error = it->second;
        return false;
    }
    return make_dirs(path, error);
}

bool FakePlatform::make_dirs(const std::string& path, std::string& error) {
    const std::string target = strip_trailing_separators(path);
    if (target.empty()) {
        error = "The system cannot find the path specified.";
        return false;
    }
    // Every prefix that ends before a separator, then the folder itself.
    std::vector<std::string> prefixes;
    // Example: "C:\a\b" gives "C:", "C:\a", then "C:\a\b". Starting at 1 and requiring a
    // non-separator before each separator skips a leading root and collapses doubled separators.
    for (std::size_t i = 1; i < target.size(); ++i) {
        if (is_path_separator(target[i]) && !is_path_separator(target[i - 1]))
            prefixes.push_back(target.substr(0, i));
    }
    prefixes.push_back(target);
    // Every prefix is checked before any folder is made, so a file in the way fails the call
    // without creating anything.
    for (const std::string& prefix : prefixes) {
        if (files_.count(prefix)) {
            error = "Cannot create a file when that file already exists.";
            return false;
        }
    }
    for (const std::string& prefix : prefixes) {
        if (dirs_.insert(prefix).second) order_.push_back(prefix);
    }
    return true;
}

bool FakePlatform::store_file(const std::string& path, std::string_view bytes, const char* event) {
    // The event is recorded even when the write then fails.
    events.push_back(std::string(event) + " " + path);
    // Each count of failing_writes fails exactly one write, whatever the path.
    if (failing_writes > 0) {
        --failing_writes;
        return false;
    }
    // The path is not followed: a link standing here is left in place and the file is stored under
    // the link's own name.
    if (unwritable.count(path) || is_directory(path)) return false;
    const std::string parent = parent_of(path);
    if (!parent.empty() && !is_directory(parent)) return false;
    if (!files_.count(path)) order_.push_back(path);
    std::string stored(bytes);
    // after_store may change the bytes before they are kept.
    if (after_store) after_store(path, stored);
    files_[path] = std::move(stored);
    return true;
}

bool FakePlatform::store_over_link(const std::string& path, std::string_view bytes,
                                   const char* event) {
    // The planted link goes only after a successful store; a failed write leaves it in place.
    const bool stored = store_file(path, bytes, event);
    if (stored) planted_links.erase(path);
    return stored;
}

bool FakePlatform::replace_file(const std::string& path, std::string_view bytes) {
    return store_over_link(path, bytes, "replace");
}

const std::string& FakePlatform::copy_source(const std::string& path) {
    const std::string& at = followed(path);
    const auto it = files_.find(at);
    // The returned reference is to the map's stored string and lasts until that entry is erased.
    if (unreadable.count(at))
        throw std::runtime_error("Could not open " + at + ": Access is denied.");
    if (it == files_.end())
        throw std::runtime_error("Could not open " + at +
                                 ": The system cannot find the file specified.");
    return it->second;
}

bool FakePlatform::write_shell_link(const ShellLink& link) {
    events.push_back("link " + link.link_path);
    // Every attempt is recorded in links, including failing ones.
    links.push_back(link);
    if (!link_write_succeeds) return false;
    // With link_leaves_file off the write reports success but leaves no file, so create_shortcut's
    // final existence check fails.
    if (!link_leaves_file) return true;
    const std::string parent = parent_of(link.link_path);
    if (!parent.empty() && !is_directory(parent)) return false;
    if (!files_.count(link.link_path)) order_.push_back(link.link_path);
    // read_shell_link_target reads the target back from this exact text.
    files_[link.link_path] = "shell link to " + link.target;
    return true;
}

EntryKind FakePlatform::entry_kind(const std::string& path) {
    // A planted link wins over a file or folder of the same name, and is not followed.
    if (planted_links.count(path)) return EntryKind::Link;
    if (files_.count(path)) return EntryKind::File;
    if (is_directory(path)) return EntryKind::Folder;
    return EntryKind::Missing;
}

bool FakePlatform::remove_file(const std::string& path, std::string& error) {
    events.push_back("remove " + path);
    if (undeletable.count(path)) {
        error = "Access is denied.";
        return false;
    }
    // Removing a link removes only the link; a file under the same name stays.
    if (planted_links.erase(path)) return true;
    if (!files_.count(path)) {
        error = "The system cannot find the file specified.";
        return false;
    }
    files_.erase(path);
    order_.erase(std::remove(order_.begin(), order_.end(), path), order_.end());
    return true;
}

bool FakePlatform::remove_empty_directory(const std::string& path, std::string& error) {
    events.push_back("rmdir " + path);
    const std::string dir = strip_trailing_separators(path);
    if (!dirs_.count(dir)) {
        error = "The system cannot find the file specified.";
        return false;
    }
    const bool has_entries =
        std::any_of(order_.begin(), order_.end(),
                    [&](const std::string& e) { return parent_of(e) == dir; }) ||
        std::any_of(planted_links.begin(), planted_links.end(),
                    [&](const auto& link) { return parent_of(link.first) == dir; });
    // Emptiness is checked before undeletable, so a full undeletable folder reports "not empty".
    if (has_entries) {
        error = "The directory is not empty.";
        return false;
    }
    if (undeletable.count(dir)) {
        error = "Access is denied.";
        return false;
    }
    dirs_.erase(dir);
    order_.erase(std::remove(order_.begin(), order_.end(), dir), order_.end());
    return true;
}

bool FakePlatform::remove_at_restart(const std::string& path, std::string& error) {
    events.push_back("at restart " + path);
    if (!restart_removal_succeeds) {
        error = "Access is denied.";
        return false;
    }
    // Nothing is removed; the path is only recorded for the test to inspect.
    restart_removals.push_back(path);
    return true;
}

std::optional<std::string> FakePlatform::read_shell_link_target(const std::string& link_path) {
    constexpr std::string_view kPrefix = "shell link to ";
    const auto it = files_.find(link_path);
    if (it == files_.end() || !it->second.starts_with(kPrefix)) return std::nullopt;
    return it->second.substr(kPrefix.size());
}

bool FakePlatform::same_path_text(const std::string& a, const std::string& b) {
    // Windows-style: ASCII letter case, '/' for '\', "." parts and trailing separators.
    const auto normalise = [this](const std::string& path) {
        std::string out;
        std::string part;
        for (std::size_t i = 0; i <= path.size(); ++i) {
            const char c = i < path.size() ? path[i] : path_separator();
            if (!is_path_separator(c)) {
                part += windows_style
                            ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                            : c;
                continue;
            }
            // Empty parts from doubled separators are dropped, except a leading one, which keeps a
            // POSIX root. Example (Windows): "C:\A\.\b\" and "c:/a/b" both become "c:\a\b"; ".."
            // parts are kept as text, not resolved.
            if (part != "." && (!part.empty() || out.empty())) out += part + path_separator();
            part.clear();
        }
        while (out.size() > 1 && out.back() == path_separator()) out.pop_back();
        return out;
    };
    return normalise(a) == normalise(b);
}

std::optional<qor::Digest> FakePlatform::file_digest(const std::string& path, std::string& error) {
    const std::string& at = followed(path);
    const auto it = files_.find(at);
    // An unreadable file gets the same message as a missing one, unlike file_size.
    if (it == files_.end() || unreadable.count(at)) {
        error = "The system cannot find the file specified.";
        return std::nullopt;
    }
    return qor::digest_of(it->second);
}

}  // namespace varnel::testing
