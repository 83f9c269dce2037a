// The Windows engine under the payload copies, over UTF-16 paths: each file is written as a
// new file beside its destination, given the source's attributes and times through its
// handle, and moved over the destination's name with MoveFileExW. Errors are thrown with the
// system's description from FormatMessageW, as UTF-8.
#include "installer/sysops/win/file_transfer.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "installer/sysops/win/unique_handle.h"
#include "installer/sysops/win/wide_text.h"

namespace varnel::win {
namespace {

constexpr DWORD kBufferSize = 1u << 20;

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The folder part of a path ("" for a bare name) and the name after it.
std::pair<std::wstring, std::wstring> split_name(const std::wstring& path) {
    const auto cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return {std::wstring(), path};
    return {path.substr(0, cut), path.substr(cut + 1)};
}

std::wstring join(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) return name;
    if (is_separator(folder.back())) return folder + name;
    return folder + L'\\' + name;
}

// The source of one copy, read through any link to the file it points at.
struct Source {
    UniqueHandle handle;
    FILE_BASIC_INFO info{};
};

Source open_source(const std::wstring& path, const std::string& text) {
    Source source;
    source.handle = UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source.handle.valid()) throw_system_error("Could not open " + text, GetLastError());
    if (!GetFileInformationByHandleEx(source.handle.get(), FileBasicInfo, &source.info,
                                      sizeof source.info))
        throw_system_error("Could not read " + text, GetLastError());
    if ((source.info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw_system_error("Could not open " + text, ERROR_DIRECTORY);
    return source;
}

// A new file beside the destination, made with CREATE_NEW (so it is never something that
// already stood there). commit() moves it over the destination; without that it is deleted
// when this goes.
class NewFileBeside {
  public:
    NewFileBeside(const std::wstring& destination, const std::string& text)
        : destination_(destination), text_(text) {
        const auto [folder, name] = split_name(destination);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::wstring candidate =
                join(folder, L"." + name + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(GetTickCount64()) + L"-" +
                                 std::to_wstring(attempt) + L".new");
            handle_ =
                UniqueHandle(CreateFileW(candidate.c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES,
                                         0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (handle_.valid()) {
                temp_ = candidate;
                return;
            }
            const DWORD rc = GetLastError();
            if (rc != ERROR_FILE_EXISTS && rc != ERROR_ALREADY_EXISTS)
                throw_system_error("Could not create a file beside " + text, rc);
        }
        throw_system_error("Could not create a file beside " + text, ERROR_FILE_EXISTS);
    }
    ~NewFileBeside() {
        handle_.reset();
        if (!temp_.empty()) DeleteFileW(temp_.c_str());
    }
    NewFileBeside(const NewFileBeside&) = delete;
    NewFileBeside& operator=(const NewFileBeside&) = delete;

    void write(const char* data, DWORD size) {
        DWORD written = 0;
        if (!WriteFile(handle_.get(), data, size, &written, nullptr) || written != size)
            throw_system_error("Could not write " + text_, GetLastError());
    }

    // The source's times (to the 100 ns) and its read-only and other plain attributes, set
    // through the open file's handle.
    void set_metadata(const FILE_BASIC_INFO& source) {
        FILE_BASIC_INFO info = source;
        constexpr DWORD kCarried = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                   FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                   FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        info.FileAttributes = source.FileAttributes & kCarried;
        if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (!SetFileInformationByHandle(handle_.get(), FileBasicInfo, &info, sizeof info))
            throw_system_error("Could not set the times of " + text_, GetLastError());
    }

    // Closes the file (a failed write shows here) and moves it over the destination. Returns
    // whether nothing stood at the destination's name before.
    bool commit() {
        if (!handle_.close()) throw_system_error("Could not write " + text_, GetLastError());
        const DWORD there = GetFileAttributesW(destination_.c_str());
        const bool was_new = there == INVALID_FILE_ATTRIBUTES;
        // An older read-only file is still replaced: its bit goes first (never on a link).
        if (!was_new && (there & FILE_ATTRIBUTE_READONLY) != 0 &&
            (there & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
            SetFileAttributesW(destination_.c_str(), there & ~FILE_ATTRIBUTE_READONLY);
        // Replaces whatever stands at the name, a link included, and never writes through it.
        if (!MoveFileExW(temp_.c_str(), destination_.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            throw_system_error("Could not replace " + text_, GetLastError());
        temp_.clear();
        return was_new;
    }

  private:
    std::wstring destination_;
    std::string text_;
    std::wstring temp_;
    UniqueHandle handle_;
};

// Moves up to `limit` bytes from the source to the new file; fewer only at the source's end.
std::uintmax_t move_content(HANDLE in, NewFileBeside& out, std::uintmax_t limit,
                            std::unique_ptr<char[]>& buffer, const std::string& src_text) {
    if (!buffer) buffer = std::make_unique<char[]>(kBufferSize);
    std::uintmax_t moved = 0;
    while (moved < limit) {
        const auto want = static_cast<DWORD>(std::min<std::uintmax_t>(limit - moved, kBufferSize));
        DWORD got = 0;
        if (!ReadFile(in, buffer.get(), want, &got, nullptr))
            throw_system_error("Could not read " + src_text, GetLastError());
        if (got == 0) break;
        out.write(buffer.get(), got);
        moved += got;
    }
    return moved;
}

class WinChunkedFileCopy final : public ChunkedFileCopy {
  public:
    WinChunkedFileCopy(const std::string& src, const std::string& dst)
        : src_text_(src), source_(open_source(to_wide(src), src)), out_(to_wide(dst), dst) {}

    std::uintmax_t next_chunk(std::size_t limit) override {
        return move_content(source_.handle.get(), out_, limit, buffer_, src_text_);
    }

    void close() override {
        try {
            out_.set_metadata(source_.info);
        } catch (const std::exception&) {
            // The content is what matters; times and attributes are a courtesy.
        }
        source_.handle.reset();
        out_.commit();
    }

  private:
    std::string src_text_;
    Source source_;
    NewFileBeside out_;
    std::unique_ptr<char[]> buffer_;
};

// The folders below the root are made one part at a time; a link (reparse point) standing in
// place of one is refused, never entered. A folder checked once is not checked again.
class WinTreeWriter final : public TreeWriter {
  public:
    explicit WinTreeWriter(const std::string& root) : root_text_(root), root_(to_wide(root)) {}

    bool copy(const std::string& src_text, const std::string& rel_text) override {
        const std::wstring rel = to_wide(rel_text);
        const auto [rel_folder, name] = split_name(rel);
        const std::wstring folder = make_folder(rel_folder);
        const std::string dst_text = to_utf8(join(folder, name));
        Source source = open_source(to_wide(src_text), src_text);
        NewFileBeside out(join(folder, name), dst_text);
        move_content(source.handle.get(), out, UINTMAX_MAX, buffer_, src_text);
        out.set_metadata(source.info);
        return out.commit();
    }

  private:
    // The full path of the folder `rel` below the root, made where it is missing.
    std::wstring make_folder(const std::wstring& rel) {
        if (const auto it = made_.find(rel); it != made_.end()) return it->second;
        std::wstring full;
        if (rel.empty()) {
            full = root_;
            if (!root_made_) {
                make_root(root_);
                root_made_ = true;
            }
        } else {
            const auto [parent, name] = split_name(rel);
            full = join(make_folder(parent), name);
            if (!CreateDirectoryW(full.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                throw_system_error("Could not create " + to_utf8(full), GetLastError());
            const DWORD a = GetFileAttributesW(full.c_str());
            if (a == INVALID_FILE_ATTRIBUTES)
                throw_system_error("Could not create " + to_utf8(full), GetLastError());
            if ((a & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || (a & FILE_ATTRIBUTE_DIRECTORY) == 0)
                throw_system_error("Not a folder (a link is never entered): " + to_utf8(full),
                                   ERROR_DIRECTORY);
        }
        made_.emplace(rel, full);
        return full;
    }

    // The root is the folder the user chose, made with its parents when it is missing.
    void make_root(const std::wstring& path) {
        std::wstring folder = path;
        while (folder.size() > 3 && is_separator(folder.back())) folder.pop_back();
        const DWORD a = GetFileAttributesW(folder.c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
        const auto [parent, name] = split_name(folder);
        const bool top = parent.empty() || (parent.size() == 2 && parent[1] == L':');
        if (!top) make_root(parent);
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            throw_system_error("Could not create " + to_utf8(folder), GetLastError());
    }

    std::string root_text_;
    std::wstring root_;
    bool root_made_ = false;
    std::map<std::wstring, std::wstring> made_;
    std::unique_ptr<char[]> buffer_;
};

}  // namespace

std::unique_ptr<ChunkedFileCopy> open_chunked_copy(const std::string& src, const std::string& dst) {
    return std::make_unique<WinChunkedFileCopy>(src, dst);
}

std::unique_ptr<TreeWriter> make_tree_writer(const std::string& dst_root) {
    return std::make_unique<WinTreeWriter>(dst_root);
}

}  // namespace varnel::win
