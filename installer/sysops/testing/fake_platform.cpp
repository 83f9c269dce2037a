/*
 * Implements the in-memory FakePlatform: files live in files_, folders in dirs_ and order_ keeps
 * their creation order for listing, while planted_links overlays symbolic links that the path
 * checks follow but entry_kind, removal and replacement do not. Most calls that change state first
 * append a line to events and then consult the failure switches set on the object (failing_writes,
 * unwritable, undeletable, kill_throws and others), so a test sees an attempt even when it fails.
 * Copies go through ChunkedCopy, which fills a hidden file beside the destination and renames it
 * over on close(), and through Writer, which builds folders below a root. Folder handles look at
 * each entry by its exact path and the registry lives in one map of keys to values.
 */
#include "installer/sysops/testing/fake_platform.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>

#include "installer/sysops/path_join.h"

namespace varnel::testing {
namespace {

// Registry key handle: each value write becomes a RegistryWrite tagged with this key's root and
// path and goes to the owner, which may refuse it by index; it holds a reference, so it must not
// outlive the FakePlatform.
class FakeKey final : public RegistryKey {
  public:
    FakeKey(FakePlatform& owner, RegistryRoot root, std::string key)
        : owner_(owner), root_(root), key_(std::move(key)) {}

    bool set_string(const std::string& name, const std::string& value) override {
        // Fields follow RegistryWrite's order: root, key, name, is_dword false, the text, and
        // dword 0.
        return owner_.record_registry_write({root_, key_, name, false, value, 0});
    }
    bool set_dword(const std::string& name, std::uint32_t value) override {
        return owner_.record_registry_write({root_, key_, name, true, "", value});
    }

  private:
    FakePlatform& owner_;
    RegistryRoot root_;
    std::string key_;
};

}  // namespace

FakePlatform::FakePlatform() = default;

// admin_throws is checked before admin, so a test can make the query fail whatever admin holds.
bool FakePlatform::is_user_admin() {
    if (admin_throws) throw std::runtime_error("shell32 is not available");
    return admin;
}

std::vector<std::string> FakePlatform::process_arguments() {
    if (arguments_throw) throw std::runtime_error("cannot read the command line");
    return arguments;
}

// Logs the same event text as run_elevated, so events alone do not tell the two apart;
// elevated_starts keeps each request either way.
bool FakePlatform::start_elevated(const ElevatedStart& start) {
    events.push_back("elevate " + start.executable);
    elevated_starts.push_back(start);
    return elevated_start_succeeds;
}

// Only recorded: the call returns, so code after an exit keeps running under the fake.
void FakePlatform::exit_process(int code) {
    events.push_back("exit " + std::to_string(code));
    exit_codes.push_back(code);
}

ElevatedRun FakePlatform::run_elevated(const ElevatedStart& start) {
    events.push_back("elevate " + start.executable);
    elevated_starts.push_back(start);
    return elevated_run;
}

// kill_throws wins over kill_can_run; when kill_can_run is false the call returns false with no
// event and no kill recorded. The recorded path joins the folder's path and the name with the
// separator.
bool FakePlatform::end_processes_of_program(FolderHandle& folder, const std::string& name) {
    if (kill_throws) throw std::runtime_error("the process list cannot be read");
    if (!kill_can_run) return false;
    const std::string program_path = folder.path() + path_separator() + name;
    events.push_back("kill " + program_path);
    kills.push_back(program_path);
    return true;
}

// The event is logged before the throw check, so a grant that throws still shows in events but
// never in grants.
bool FakePlatform::grant_users_full_control(const std::string& path,
                                            std::chrono::milliseconds timeout) {
    events.push_back("grant " + path);
    if (grant_throws) throw std::runtime_error("icacls failed");
    grants.emplace_back(path, timeout);
    return grant_succeeds;
}

void FakePlatform::sleep_for(std::chrono::milliseconds duration) {
    events.push_back("sleep " + std::to_string(duration.count()));
    sleeps.push_back(duration);
}

std::optional<std::string> FakePlatform::get_env(const std::string& name) {
    const auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> FakePlatform::start_menu_programs_subpath() const {
    if (windows_style) return {"Microsoft", "Windows", "Start Menu", "Programs"};
    return {"applications"};
}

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
        // Keeping more than one part before popping holds on to the drive or root part, so '..'
        // above the top stays at the top.
        if (part == "..") {
            if (parts.size() > 1) parts.pop_back();
        } else if ((!part.empty() && part != ".") || parts.empty()) {
            // An empty part is kept only as the first one: the text before a leading '/', which
            // rebuilds as the root.
            parts.push_back(part);
        }
        part.clear();
    }
    std::string out = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) out += path_separator() + parts[i];
    if (parts.size() == 1) out += path_separator();
    return out;
}

std::string FakePlatform::strip_trailing_separators(const std::string& path) const {
    std::string p = path;
    while (p.size() > 1 && is_path_separator(p.back())) p.pop_back();
    return p;
}

std::string FakePlatform::parent_of(const std::string& path) const {
    const std::string p = strip_trailing_separators(path);
    for (std::size_t i = p.size(); i > 0; --i) {
        if (is_path_separator(p[i - 1])) return p.substr(0, i - 1);
    }
    return {};
}

// Test setup: a file standing on the path or on a parent throws logic_error instead of reporting.
void FakePlatform::add_dir(const std::string& path) {
    std::string error;
    if (!make_dirs(path, error)) throw std::logic_error("fake: cannot add " + path);
}

// Parents are made first; rewriting a file keeps its first place in order_, so listing order does
// not change.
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

// Follows link after link until a path that is no link; the result refers into planted_links or to
// the argument, so it is valid only while both stay unchanged.
const std::string& FakePlatform::followed(const std::string& path) const {
    const std::string* at = &path;
    for (auto link = planted_links.find(*at); link != planted_links.end();
         link = planted_links.find(*at))
        at = &link->second;
    return *at;
}

// Files match the followed path as written, folders after trailing separators are dropped, so a
// dangling link does not exist.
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

// Unreadable is checked on the followed path before existence, so an unreadable name with no file
// still reports access denied.
std::optional<std::uintmax_t> FakePlatform::file_size(const std::string& path, std::string& error) {
    const std::string& at = followed(path);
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
    for (const std::string& entry : order_) {
        // Entries come from order_ in creation order, named by the text after dir and its
        // separator, with their kind from entry_kind, so a link planted over a file or folder is
        // listed as Link. Unlistable and missing folders throw the same text.
        if (parent_of(entry) == dir)
            entries.push_back({entry.substr(dir.size() + 1), entry_kind(entry)});
    }
    // Links after the files and folders (a link over a file is listed once, as the link).
    for (const auto& [link, target] : planted_links) {
        if (parent_of(link) == dir && !files_.count(link) && !dirs_.count(link))
            entries.push_back({link.substr(dir.size() + 1), EntryKind::Link});
    }
    return entries;
}

// The event is logged before the injected failure, and mkdir_failures is matched against the path
// text exactly as given.
bool FakePlatform::create_directories(const std::string& path, std::string& error) {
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
    // Starting at 1 skips a leading separator, and a separator after another adds nothing: C:\a\b
    // gives C:, C:\a and C:\a\b, while /a/b gives /a and /a/b.
    for (std::size_t i = 1; i < target.size(); ++i) {
        if (is_path_separator(target[i]) && !is_path_separator(target[i - 1]))
            prefixes.push_back(target.substr(0, i));
    }
    prefixes.push_back(target);
    // All prefixes are checked before any is made, so a file in the way leaves no new folder
    // behind.
    for (const std::string& prefix : prefixes) {
        if (files_.count(prefix)) {
            error = "Cannot create a file when that file already exists.";
            return false;
        }
    }
    for (const std::string& prefix : prefixes) {
        // insert reports whether the folder is new, so order_ holds each folder once.
        if (dirs_.insert(prefix).second) order_.push_back(prefix);
    }
    return true;
}

// The event is logged before any check; each failing_writes count swallows one store whatever the
// path, the empty temporary a chunked copy creates included.
bool FakePlatform::store_file(const std::string& path, std::string_view bytes, const char* event) {
    events.push_back(std::string(event) + " " + path);
    if (failing_writes > 0) {
        --failing_writes;
        return false;
    }
    // is_directory follows links, so a link to a folder refuses the write, while with a link to a
    // file the bytes go under the link's own name.
    if (unwritable.count(path) || is_directory(path)) return false;
    const std::string parent = parent_of(path);
    if (!parent.empty() && !is_directory(parent)) return false;
    if (!files_.count(path)) order_.push_back(path);
    std::string stored(bytes);
    // after_store sees the bytes before they land and may change them, standing for a disk that
    // loses part of a write.
    if (after_store) after_store(path, stored);
    files_[path] = std::move(stored);
    return true;
}

bool FakePlatform::store_over_link(const std::string& path, std::string_view bytes,
                                   const char* event) {
    const bool stored = store_file(path, bytes, event);
    // The link entry goes only after a successful store, so a failed store leaves it standing.
    if (stored) planted_links.erase(path);
    return stored;
}

bool FakePlatform::replace_file(const std::string& path, std::string_view bytes) {
    return store_over_link(path, bytes, "replace");
}

// Unreadable is checked before missing, and both throw with the followed path in the message.
const std::string& FakePlatform::copy_source(const std::string& path) {
    const std::string& at = followed(path);
    const auto it = files_.find(at);
    if (unreadable.count(at))
        throw std::runtime_error("Could not open " + at + ": Access is denied.");
    if (it == files_.end())
        throw std::runtime_error("Could not open " + at +
                                 ": The system cannot find the file specified.");
    return it->second;
}

// The one-file copy: the content grows in a new file beside the destination, which is renamed
// over it by close(); a link standing at the destination goes, its target stays.
class FakePlatform::ChunkedCopy final : public ChunkedFileCopy {
  public:
    // content_ copies the source when the copy opens, so later changes to the source do not reach
    // the destination; a failing source throws before any temporary exists.
    ChunkedCopy(FakePlatform& owner, const std::string& src, const std::string& dst)
        : owner_(owner),
          content_(owner.copy_source(src)),
          dst_(dst),
          temp_(owner.temporary_beside(dst)) {
        // The empty temporary goes through store_file, so failing_writes, unwritable and a missing
        // parent folder all stop the copy here.
        if (!owner.store_file(temp_, "", "copy"))
            throw std::runtime_error("Could not create a file beside " + dst +
                                     ": Access is denied.");
    }
    // A copy abandoned before close() removes its temporary; after close() temp_ is empty and this
    // does nothing.
    ~ChunkedCopy() override {
        if (!temp_.empty()) owner_.drop_file(temp_);
    }
    // Appends at most limit bytes straight to the temporary, bypassing store_file and after_store;
    // 10 bytes with limit 4 give 4, 4, 2, then 0 once done_ reaches the end.
    std::uintmax_t next_chunk(std::size_t limit) override {
        const std::string piece = content_.substr(done_, limit);
        done_ += piece.size();
        owner_.files_[temp_] += piece;
        return piece.size();
    }
    // Moves whatever the temporary holds, so closing before all chunks are taken stores the
    // shorter content; the rename goes through store_over_link, where after_store sees the
    // content.
    void close() override {
        const std::string bytes = owner_.files_[temp_];
        owner_.drop_file(temp_);
        // Cleared before the rename, so the destructor skips the temporary even when the rename
        // throws.
        temp_.clear();
        if (!owner_.store_over_link(dst_, bytes, "rename"))
            throw std::runtime_error("Could not replace " + dst_ + ": Access is denied.");
    }

  private:
    FakePlatform& owner_;
    std::string content_;
    std::string dst_;
    std::string temp_;
    std::size_t done_ = 0;
};

// The folder copy: folders below the root are made where missing and never entered through a
// link; a link at the destination is replaced, never written through.
class FakePlatform::Writer final : public TreeWriter {
  public:
    Writer(FakePlatform& owner, std::string root) : owner_(owner), root_(std::move(root)) {}
    // Returns true only when nothing stood at the destination before; a file or link there is
    // replaced and counts as not new.
    bool copy(const std::string& src, const std::string& rel) override {
        std::string folder = root_;
        std::string error;
        // The root is made on every call; a file standing on the root or a parent throws.
        if (!owner_.make_dirs(folder, error))
            throw std::runtime_error("Could not create " + folder + ": " + error);
        std::size_t start = 0;
        // Each separator in rel closes one folder part: for bin\lib\x.dll the folders bin and then
        // bin\lib are made under the root and x.dll is the file.
        for (std::size_t i = 0; i < rel.size(); ++i) {
            if (!owner_.is_path_separator(rel[i])) continue;
            folder = join_path(owner_, folder, rel.substr(start, i - start));
            start = i + 1;
            // The link check comes before make_dirs, so a link where a folder is wanted throws
            // instead of being taken as present.
            if (owner_.planted_links.count(folder))
                throw std::runtime_error("Not a folder (a link is never entered): " + folder);
            if (!owner_.make_dirs(folder, error))
                throw std::runtime_error("Could not create " + folder + ": " + error);
        }
        const std::string dst = join_path(owner_, folder, rel.substr(start));
        const std::string content = owner_.copy_source(src);
        // Checked before the store, since afterwards a file always stands there.
        const bool was_new = owner_.entry_kind(dst) == EntryKind::Missing;
        if (!owner_.store_over_link(dst, content, "copy"))
            throw std::runtime_error("Could not create " + dst + ": Access is denied.");
        return was_new;
    }

  private:
    FakePlatform& owner_;
    std::string root_;
};

std::string FakePlatform::temporary_beside(const std::string& path) const {
    const std::string folder = parent_of(path);
    const std::string name = path.substr(folder.empty() ? 0 : folder.size() + 1);
    const std::string temp = "." + name + ".new";
    return folder.empty() ? temp : folder + path_separator() + temp;
}

// Drops the file and its order_ entry with no event and no switch consulted.
void FakePlatform::drop_file(const std::string& path) {
    files_.erase(path);
    std::erase(order_, path);
}

std::unique_ptr<ChunkedFileCopy> FakePlatform::open_chunked_copy(const std::string& src,
                                                                 const std::string& dst) {
    return std::make_unique<ChunkedCopy>(*this, src, dst);
}

std::unique_ptr<TreeWriter> FakePlatform::make_tree_writer(const std::string& dst_root) {
    return std::make_unique<Writer>(*this, dst_root);
}

// The request is logged and recorded before link_write_succeeds is read, so failed writes appear
// in links too. The file body is the text read_shell_link_target strips; a missing parent fails,
// but failing_writes and unwritable are not consulted.
bool FakePlatform::write_shell_link(const ShellLink& link) {
    events.push_back("link " + link.link_path);
    links.push_back(link);
    if (!link_write_succeeds) return false;
    if (!link_leaves_file) return true;
    const std::string parent = parent_of(link.link_path);
    if (!parent.empty() && !is_directory(parent)) return false;
    if (!files_.count(link.link_path)) order_.push_back(link.link_path);
    files_[link.link_path] = "shell link to " + link.target;
    return true;
}

std::unique_ptr<RegistryKey> FakePlatform::create_registry_key(RegistryRoot root,
                                                               const std::string& path) {
    events.push_back("key " + path);
    // A refused creation is logged but not added to keys_created.
    if (key_create_fails) return nullptr;
    keys_created.emplace_back(root, path);
    // Leaves an empty value map, so reading an unset name answers NoValue rather than NoKey.
    registry[{root, path}];
    return std::make_unique<FakeKey>(*this, root, path);
}

bool FakePlatform::record_registry_write(RegistryWrite write) {
    events.push_back("set " + write.name);
    // The index counts every attempt, failed or not: with failing_registry_write at 1 the second
    // value write fails and the third gets index 2.
    const std::size_t index = registry_write_count_++;
    if (failing_registry_write && *failing_registry_write == index) return false;
    // DWORDs are stored as decimal text, 42 as "42", so read_registry_string returns either kind
    // as a string.
    registry[{write.root, write.key}][write.name] =
        write.is_dword ? std::to_string(write.dword) : write.text;
    registry_writes.push_back(std::move(write));
    return true;
}

// Links are checked first, so a link planted over a file or folder reports Link; only the folder
// test trims trailing separators.
EntryKind FakePlatform::entry_kind(const std::string& path) {
    if (planted_links.count(path)) return EntryKind::Link;
    if (files_.count(path)) return EntryKind::File;
    if (is_directory(path)) return EntryKind::Folder;
    return EntryKind::Missing;
}

bool FakePlatform::remove_file(const std::string& path, std::string& error) {
    events.push_back("remove " + path);
    // Checked before the link test, so an undeletable link stays.
    if (undeletable.count(path)) {
        error = "Access is denied.";
        return false;
    }
    // Taking a link away leaves any file of the same name and the link's target alone.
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
    // A file, folder or planted link directly below makes the folder not empty; this comes before
    // undeletable, so a full undeletable folder reports not empty.
    const bool has_entries =
        std::any_of(order_.begin(), order_.end(),
                    [&](const std::string& e) { return parent_of(e) == dir; }) ||
        std::any_of(planted_links.begin(), planted_links.end(),
                    [&](const auto& link) { return parent_of(link.first) == dir; });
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

// Only recorded; nothing is removed from the fake's files.
bool FakePlatform::remove_at_restart(const std::string& path, std::string& error) {
    events.push_back("at restart " + path);
    if (!restart_removal_succeeds) {
        error = "Access is denied.";
        return false;
    }
    restart_removals.push_back(path);
    return true;
}

// Reads the path itself without following links; a file whose bytes do not start with the prefix
// yields an empty optional.
std::optional<std::string> FakePlatform::read_shell_link_target(const std::string& link_path) {
    constexpr std::string_view kPrefix = "shell link to ";
    const auto it = files_.find(link_path);
    if (it == files_.end() || !it->second.starts_with(kPrefix)) return std::nullopt;
    return it->second.substr(kPrefix.size());
}

RegistryRead FakePlatform::read_registry_string(RegistryRoot root, const std::string& path,
                                                const std::string& name, std::string& value) {
    // unreadable_keys wins over an existing key and puts its error text into value instead of
    // data.
    if (const auto it = unreadable_keys.find({root, path}); it != unreadable_keys.end()) {
        value = it->second;
        return RegistryRead::Failed;
    }
    const auto key = registry.find({root, path});
    if (key == registry.end()) return RegistryRead::NoKey;
    const auto it = key->second.find(name);
    if (it == key->second.end()) return RegistryRead::NoValue;
    value = it->second;
    return RegistryRead::Found;
}

bool FakePlatform::delete_registry_key(RegistryRoot root, const std::string& path,
                                       std::string& error) {
    events.push_back("delete key " + path);
    // Keys in unreadable_keys also refuse deletion. Deleting an absent key succeeds, and only a
    // key that existed is added to keys_deleted.
    if (undeletable_keys.count({root, path}) || unreadable_keys.count({root, path})) {
        error = "Access is denied.";
        return false;
    }
    if (registry.erase({root, path})) keys_deleted.emplace_back(root, path);
    return true;
}

// A folder of the fake, named by its path; every entry is looked at without following a link.
class FakePlatform::Folder final : public FolderHandle {
  public:
    Folder(FakePlatform& owner, std::string path) : owner_(owner), path_(std::move(path)) {}

    const std::string& path() const override { return path_; }
    EntryKind entry_kind(const std::string& name) override {
        return owner_.entry_kind(child(name));
    }
    std::vector<DirectoryEntry> list() override { return owner_.list_directory(path_); }
    std::unique_ptr<FolderHandle> open_folder(const std::string& name,
                                              std::string& error) override {
        return owner_.open_folder(child(name), error);
    }
    // Only a plain file passes: entry_kind reports a link as Link, so this never reads through
    // one; a size equal to limit is accepted and the sink gets everything in one call.
    bool read_chunks(const std::string& name, std::uintmax_t limit, std::string& error,
                     const ChunkSink& sink) override {
        const std::string path = child(name);
        if (owner_.entry_kind(path) != EntryKind::File) {
            error = "not a regular file";
            return false;
        }
        if (owner_.unreadable.count(path)) {
            error = "Access is denied.";
            return false;
        }
        const std::string& bytes = owner_.files_.at(path);
        if (bytes.size() > limit) {
            error = "larger than expected";
            return false;
        }
        sink(bytes.data(), bytes.size());
        return true;
    }
    std::optional<std::uintmax_t> file_size(const std::string& name) override {
        const std::string path = child(name);
        if (owner_.entry_kind(path) != EntryKind::File) return std::nullopt;
        return owner_.files_.at(path).size();
    }
    // The hook runs first so a test can swap or remove the folder between opening it and this
    // check.
    bool still_at_path() override {
        if (owner_.before_folder_check) owner_.before_folder_check();
        return owner_.entry_kind(path_) == EntryKind::Folder;
    }
    bool end_processes_of(const std::string& name) override {
        return owner_.end_processes_of_program(*this, name);
    }
    // Compares the full child path as text with running_image, or own_executable when that is
    // empty.
    bool is_running_program(const std::string& name) override {
        const std::string& image =
            owner_.running_image.empty() ? owner_.own_executable : owner_.running_image;
        return owner_.entry_kind(child(name)) == EntryKind::File && child(name) == image;
    }
    bool remove_file(const std::string& name, std::string& error) override {
        const std::string path = child(name);
        if (owner_.entry_kind(path) == EntryKind::Folder) {
            error = "Access is denied.";
            return false;
        }
        return owner_.remove_file(path, error);
    }
    bool remove_folder(const std::string& name, std::string& error) override {
        const std::string path = child(name);
        if (owner_.entry_kind(path) != EntryKind::Folder) {
            error = "The directory name is invalid.";
            return false;
        }
        return owner_.remove_empty_directory(path, error);
    }
    // Matched against path_ as stored, with trailing separators already dropped by open_folder.
    bool writable() override { return !owner_.unwritable_folders.count(path_); }
    std::optional<std::string> shortcut_target(const std::string& name) override {
        if (owner_.entry_kind(child(name)) != EntryKind::File) return std::nullopt;
        return owner_.read_shell_link_target(child(name));
    }

  private:
    std::string child(const std::string& name) const {
        return path_ + owner_.path_separator() + name;
    }

    FakePlatform& owner_;
    std::string path_;
};

// A link at the path is refused before the folder test, so a link to a folder never opens; a file
// there gets its own error text.
std::unique_ptr<FolderHandle> FakePlatform::open_folder(const std::string& path,
                                                        std::string& error) {
    const std::string dir = strip_trailing_separators(path);
    if (planted_links.count(dir)) {
        error = "a link stands in place of the folder";
        return nullptr;
    }
    if (!dirs_.count(dir)) {
        error = files_.count(dir) ? "no folder stands there"
                                  : "The system cannot find the path specified.";
        return nullptr;
    }
    return std::make_unique<Folder>(*this, dir);
}

bool FakePlatform::same_path_text(const std::string& a, const std::string& b) {
    // Windows-style: ASCII letter case, '/' for '\', "." parts and trailing separators.
    const auto normalise = [this](const std::string& path) {
        std::string out;
        std::string part;
        for (std::size_t i = 0; i <= path.size(); ++i) {
            // A separator after the last character flushes the final part.
            const char c = i < path.size() ? path[i] : path_separator();
            if (!is_path_separator(c)) {
                part += windows_style
                            ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                            : c;
                continue;
            }
            if (part != "." && (!part.empty() || out.empty())) out += part + path_separator();
            part.clear();
        }
        while (out.size() > 1 && out.back() == path_separator()) out.pop_back();
        return out;
    };
    return normalise(a) == normalise(b);
}

}  // namespace varnel::testing

namespace varnel::testing {

// A missing or unreadable file fails with error set; otherwise the digest is taken over the stored
// bytes of the followed path.
std::optional<qor::Digest> FakePlatform::file_digest(const std::string& path, std::string& error) {
    const std::string& at = followed(path);
    const auto it = files_.find(at);
    if (it == files_.end() || unreadable.count(at)) {
        error = "The system cannot find the file specified.";
        return std::nullopt;
    }
    return qor::digest_of(it->second);
}

}  // namespace varnel::testing
