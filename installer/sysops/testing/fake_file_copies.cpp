// The fake's copies: a one-file copy in chunks and a folder copy, each writing a new file
// beside the destination and renaming it over.
#include <stdexcept>

#include "installer/sysops/path_join.h"
#include "installer/sysops/testing/fake_platform.h"

namespace varnel::testing {

// The one-file copy: the content grows in a new file beside the destination, which is renamed
// over it by close(); a link standing at the destination goes, its target stays.
class FakePlatform::ChunkedCopy final : public ChunkedFileCopy {
  public:
    ChunkedCopy(FakePlatform& owner, const std::string& src, const std::string& dst)
        : owner_(owner),
          content_(owner.copy_source(src)),
          dst_(dst),
          temp_(owner.temporary_beside(dst)) {
        if (!owner.store_file(temp_, "", "copy"))
            throw std::runtime_error("Could not create a file beside " + dst +
                                     ": Access is denied.");
    }
    ~ChunkedCopy() override {
        if (!temp_.empty()) owner_.drop_file(temp_);
    }
    std::uintmax_t next_chunk(std::size_t limit) override {
        const std::string piece = content_.substr(done_, limit);
        done_ += piece.size();
        owner_.files_[temp_] += piece;
        return piece.size();
    }
    void close() override {
        const std::string bytes = owner_.files_[temp_];
        owner_.drop_file(temp_);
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
    bool copy(const std::string& src, const std::string& rel) override {
        std::string folder = root_;
        std::string error;
        if (!owner_.make_dirs(folder, error))
            throw std::runtime_error("Could not create " + folder + ": " + error);
        std::size_t start = 0;
        for (std::size_t i = 0; i < rel.size(); ++i) {
            if (!owner_.is_path_separator(rel[i])) continue;
            folder = join_path(owner_, folder, rel.substr(start, i - start));
            start = i + 1;
            if (owner_.planted_links.count(folder))
                throw std::runtime_error("Not a folder (a link is never entered): " + folder);
            if (!owner_.make_dirs(folder, error))
                throw std::runtime_error("Could not create " + folder + ": " + error);
        }
        const std::string dst = join_path(owner_, folder, rel.substr(start));
        const std::string content = owner_.copy_source(src);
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

}  // namespace varnel::testing
