// The animated copies' posts: progress arithmetic, the 0.08 s throttle, what each copy posts
// for files and trees, and errors that reach the caller.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/ui/animated_copy.h"
#include "support/copy_recording.h"
#include "support/sandbox.h"

namespace varnel {
namespace {
namespace fs = std::filesystem;
using testing::native;
using testing::Post;
using testing::read_file;
using testing::RecordingSink;
using testing::Sandbox;
using testing::StepClock;

TEST(ProgressPercent, CutsTowardZeroWithoutClamping) {
    EXPECT_EQ(progress_percent(50, 70, 1.0 / 3), 56);
    EXPECT_EQ(progress_percent(50, 70, 2.0 / 3), 63);
    EXPECT_EQ(progress_percent(50, 70, 1.0), 70);
    EXPECT_EQ(progress_percent(50, 70, 0.0), 50);
    EXPECT_EQ(progress_percent(50, 70, 1.5), 80) << "a source that grew goes past the end";
    EXPECT_EQ(progress_percent(0, -10, 0.55), -5) << "towards zero, not down";
}

// An empty source still produces the target, with size zero, and no post reaches the sink because
// no chunk was read.
TEST(CopyFileAnimated, EmptySourceMakesAnEmptyFileAndPostsNothing) {
    Sandbox box;
    const std::string src = box.write("empty.bin", "");
    const std::string dst = box.path("out.bin");
    RecordingSink sink;
    copy_file_animated(native(), src, dst, 50, 70, sink);
    EXPECT_TRUE(testing::is_file(dst));
    EXPECT_EQ(fs::file_size(dst), 0u);
    EXPECT_TRUE(sink.posts.empty());
}

// A 1000-byte source is read in a single chunk. The chunk post already reaches the top (fraction
// 1.0 → 70), and the closing post sends 70 again.
TEST(CopyFileAnimated, OneChunkPostsTheEndTwice) {
    Sandbox box;
    const std::string src = box.write("small.bin", std::string(1000, 'a'));
    RecordingSink sink;
    copy_file_animated(native(), src, box.path("out.bin"), 50, 70, sink);
    EXPECT_EQ(sink.posts, (std::vector<Post>{{70, ""}, {70, ""}}));
    EXPECT_EQ(read_file(box.path("out.bin")), std::string(1000, 'a'));
}

TEST(CopyFileAnimated, ThrottlesChunkPostsAndEndsAtTheTop) {
    Sandbox box;
    // 20 MiB: chunks of 8, 8 and 4 MiB.
    const std::string content(20 * 1024 * 1024, 'z');
    // The 20 MiB source is read as chunks of 8, 8 and 4 MiB. That makes fractions 0.4, 0.8 and
    // 1.0, or 58, 66 and 70 between 50 and 70.
    const std::string src = box.write("big.bin", content);

    StepClock still;
    RecordingSink fast;
    // With the still clock, only the first chunk's post gets through the 0.08 s throttle. The 66
    // and 70 chunk posts are dropped, and the closing 70 is sent anyway.
    copy_file_animated(native(), src, box.path("fast.bin"), 50, 70, fast, still.fn());
    EXPECT_EQ(fast.posts, (std::vector<Post>{{58, ""}, {70, ""}}))
        << "chunks within 0.08 s: the first chunk's value, then the final top";

    // With this clock, every chunk post passes the throttle: 58, 66 and the chunk's 70, followed
    // by the closing 70.
    StepClock slow{1000.0, 0.1};
    RecordingSink every;
    copy_file_animated(native(), src, box.path("slow.bin"), 50, 70, every, slow.fn());
    EXPECT_EQ(every.posts, (std::vector<Post>{{58, ""}, {66, ""}, {70, ""}, {70, ""}}));
    EXPECT_EQ(read_file(box.path("slow.bin")), content);
}

TEST(CopyFileAnimated, CarriesTimesAndModeAndTruncatesTheTarget) {
    Sandbox box;
    // A tool with the extra flag is used so that its mode differs from a plain file, and the
    // equal-permissions check can show that the mode was copied.
    const std::string src = box.write("tool", "#!/bin/sh\n", true);
    // Moving the source's time two days back means a target stamped with the time of the copy
    // cannot match it by chance.
    const fs::file_time_type old_time = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(src, old_time);
    // The target starts with 5000 bytes, so a copy that did not truncate would leave a tail after
    // the 10 new bytes.
    const std::string dst = box.write("target", std::string(5000, 'x'));
    RecordingSink sink;
    copy_file_animated(native(), src, dst, 0, 100, sink);
    EXPECT_EQ(read_file(dst), "#!/bin/sh\n");
    EXPECT_EQ(fs::status(dst).permissions(), fs::status(src).permissions());
    EXPECT_EQ(fs::last_write_time(dst), old_time);
}

// Four failures must each throw out of the call: a missing source, a missing parent folder, a
// folder standing at the target, and a sink whose fail_after is 0. In the last case the throw
// comes from the sink and not from the file system.
TEST(CopyFileAnimated, ErrorsReachTheCaller) {
    Sandbox box;
    RecordingSink sink;
    EXPECT_ANY_THROW(
        copy_file_animated(native(), box.path("missing"), box.path("out"), 50, 70, sink));
    EXPECT_FALSE(fs::exists(box.path("out"))) << "nothing is opened for a missing source";
    const std::string src = box.write("a", "abc");
    EXPECT_ANY_THROW(
        copy_file_animated(native(), src, box.path("no/such/folder/out"), 50, 70, sink));
    box.mkdir("taken");
    EXPECT_ANY_THROW(copy_file_animated(native(), src, box.path("taken"), 50, 70, sink));
    RecordingSink failing;
    failing.fail_after = 0;
    EXPECT_ANY_THROW(copy_file_animated(native(), src, box.path("b"), 50, 70, failing));
}

// Three one-byte files each count for a third of the range. After the first file the post is 50 +
// 20/3 = 56.67, so 56. The other file posts fall inside the throttle, and the closing post is 70.
TEST(CopytreeAnimated, ThreeQuickFilesPostTheFirstAndTheLast) {
    Sandbox box;
    box.write("src/a.txt", "a");
    box.write("src/b.txt", "b");
    box.write("src/c.txt", "c");
    StepClock still;
    RecordingSink sink;
    copytree_animated(native(), box.path("src"), box.path("dst"), 50, 70, sink, still.fn());
    ASSERT_EQ(sink.posts.size(), 2u);
    EXPECT_EQ(sink.posts[0].percent, 56);
    EXPECT_EQ(sink.posts[1].percent, 70);
    // Listing order is the file system's; the last post names the last file copied.
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_EQ(read_file(box.path("dst/") + name), std::string(1, name[0]));
}

// There are three files over 50..80, one per step of 10, and each is posted because the clock
// moves a full second. top.txt comes first because the walk finishes a folder's own files before
// its subfolders. Names are relative to the source and use '/'.
TEST(CopytreeAnimated, WalksTopDownAndNamesSubFolderFilesWithTheSeparator) {
    Sandbox box;
    box.write("src/top.txt", "1");
    box.write("src/sub/inner.txt", "2");
    box.write("src/sub/deeper/deep.txt", "3");
    StepClock slow{1000.0, 1.0};
    RecordingSink sink;
    copytree_animated(native(), box.path("src"), box.path("dst"), 50, 80, sink, slow.fn());
    EXPECT_EQ(
        sink.posts,
        (std::vector<Post>{{60, "top.txt"}, {70, "sub/inner.txt"}, {80, "sub/deeper/deep.txt"}}));
    EXPECT_EQ(read_file(box.path("dst/sub/deeper/deep.txt")), "3");
}

// A tree that holds only empty folders gives no post and creates no folder. A missing source
// folder is not an error either: it does not throw and posts nothing.
TEST(CopytreeAnimated, NothingToCopyPostsNothing) {
    Sandbox box;
    box.mkdir("src/empty/inner");
    RecordingSink sink;
    copytree_animated(native(), box.path("src"), box.path("dst"), 50, 70, sink);
    EXPECT_TRUE(sink.posts.empty());
    EXPECT_FALSE(fs::exists(box.path("dst/empty"))) << "empty folders are not made";
    copytree_animated(native(), box.path("no-such-folder"), box.path("dst2"), 50, 70, sink);
    EXPECT_TRUE(sink.posts.empty());
}

// The short "new" replaces the longer "old-and-longer" with no tail left over. A file that exists
// only in the destination is kept, and the replaced file takes the source's permissions.
TEST(CopytreeAnimated, ReplacesExistingFilesAndKeepsOthers) {
    Sandbox box;
    box.write("src/app", "new", true);
    box.write("dst/app", "old-and-longer");
    box.write("dst/user-notes.txt", "keep");
    RecordingSink sink;
    copytree_animated(native(), box.path("src"), box.path("dst"), 50, 70, sink);
    EXPECT_EQ(read_file(box.path("dst/app")), "new");
    EXPECT_EQ(read_file(box.path("dst/user-notes.txt")), "keep");
    EXPECT_EQ(fs::status(box.path("dst/app")).permissions(),
              fs::status(box.path("src/app")).permissions());
}

// A link to a file is copied as a regular file holding the contents of its target. A link to a
// folder is skipped entirely, and nothing is made under its name.
TEST(CopytreeAnimated, FollowsFileLinksButNotFolderLinks) {
    Sandbox box;
    box.write("elsewhere/real.txt", "real");
    box.write("elsewhere/dir/inside.txt", "inside");
    box.mkdir("src");
    fs::create_symlink(box.path("elsewhere/real.txt"), box.path("src/link.txt"));
    fs::create_directory_symlink(box.path("elsewhere/dir"), box.path("src/dirlink"));
    RecordingSink sink;
    copytree_animated(native(), box.path("src"), box.path("dst"), 50, 70, sink);
    EXPECT_FALSE(fs::is_symlink(box.path("dst/link.txt")));
    EXPECT_EQ(read_file(box.path("dst/link.txt")), "real");
    EXPECT_FALSE(fs::exists(box.path("dst/dirlink")));
}

TEST(CopytreeAnimated, StopsAtTheFirstErrorKeepingWhatWasCopied) {
    Sandbox box;
    box.write("src/a.txt", "a");
    box.write("src/b.txt", "b");
    box.write("dst/b.txt/occupied", "a folder stands where a file should go");
    RecordingSink sink;
    // Because listing order is unknown, only the blocked b.txt is checked: the folder already
    // there stays a folder.
    EXPECT_ANY_THROW(copytree_animated(native(), box.path("src"), box.path("dst"), 50, 70, sink));
    EXPECT_TRUE(testing::is_dir(box.path("dst/b.txt")));

    box.write("src2/x.txt", "x");
    box.write("dst2", "a file where the destination folder should be");
    // A file standing where the destination folder should be makes the copy throw.
    EXPECT_ANY_THROW(copytree_animated(native(), box.path("src2"), box.path("dst2"), 50, 70, sink));

    RecordingSink failing;
    failing.fail_after = 0;
    // Here x.txt is written before the sink's first post throws, so the file stays in dst3.
    EXPECT_ANY_THROW(
        copytree_animated(native(), box.path("src2"), box.path("dst3"), 50, 70, failing));
    EXPECT_EQ(read_file(box.path("dst3/x.txt")), "x") << "the file was copied before the post";
}

}  // namespace
}  // namespace varnel
