// What the animated copies leave on disk: modes and times, names replaced rather than written
// through, no folder entered through a link, pipes refused, and the walk over the platform.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/sysops/testing/fake_platform.h"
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

// Permission bits and times reach every copied file, whether the file is new (where the
// creation mask could take bits away) or replaces one with other bits.
class TreeCopyModes : public ::testing::TestWithParam<fs::perms> {};

TEST_P(TreeCopyModes, CarriesModeAndTimesToNewAndReplacedFiles) {
    Sandbox box;
    const std::string src = box.write("src/sub/tool", "payload");
    fs::permissions(src, GetParam(), fs::perm_options::replace);
    const fs::file_time_type old_time = fs::file_time_type::clock::now() - std::chrono::hours(72);
    fs::last_write_time(src, old_time);
    box.write("replaced/sub/tool", "older and longer content");
    fs::permissions(box.path("replaced/sub/tool"), fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
    for (const char* target : {"fresh", "replaced"}) {
        SCOPED_TRACE(target);
        RecordingSink sink;
        copytree_animated(native(), box.path("src"), box.path(target), 50, 70, sink);
        const std::string copy = box.path(target) + "/sub/tool";
        EXPECT_EQ(read_file(copy), "payload");
        EXPECT_EQ(fs::status(copy).permissions(), GetParam());
        EXPECT_EQ(fs::last_write_time(copy), old_time);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, TreeCopyModes,
                         ::testing::Values(fs::perms(0644), fs::perms(0755), fs::perms(0700),
                                           fs::perms(0666), fs::perms(0777), fs::perms(0640)),
                         [](const ::testing::TestParamInfo<fs::perms>& mode) {
                             char name[8];
                             std::snprintf(name, sizeof name, "Mode%03o",
                                           static_cast<unsigned>(mode.param));
                             return std::string(name);
                         });

TEST(CopytreeAnimated, ReplacesALinkAtTheDestinationInsteadOfWritingThroughIt) {
    Sandbox box;
    box.write("src/app", "new content");
    const std::string outside = box.write("outside.txt", "not the installer's to change");
    box.mkdir("dst");
    fs::create_symlink(outside, box.path("dst/app"));
    RecordingSink sink;
    copytree_animated(native(), box.path("src"), box.path("dst"), 50, 70, sink);
    EXPECT_FALSE(fs::is_symlink(box.path("dst/app")));
    EXPECT_EQ(read_file(box.path("dst/app")), "new content");
    EXPECT_EQ(read_file(outside), "not the installer's to change");
}

// The names in a folder, sorted: a copy leaves no file of its own behind.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What stands at the destination's name is replaced, never written through: a second name of
// a hard-linked file keeps its content and mode, a pipe gets no bytes. Both copies, both cases.
TEST(CopiesReplaceTheName, OtherNamesAndPipesAreLeftAsTheyWere) {
    for (const bool one_file : {false, true}) {
        SCOPED_TRACE(one_file ? "one-file copy" : "folder copy");
        Sandbox box;
        box.write("src/app", "new content", true);
        box.write("dst/app", "old content");
        fs::permissions(box.path("dst/app"), fs::perms(0600));
        fs::create_hard_link(box.path("dst/app"), box.path("backup"));
        ASSERT_EQ(::mkfifo(box.path("dst/pipe").c_str(), 0600), 0);
        box.write("src/pipe", "bytes");
        RecordingSink sink;
        if (one_file) {
            copy_file_animated(native(), box.path("src/app"), box.path("dst/app"), 50, 70, sink);
            copy_file_animated(native(), box.path("src/pipe"), box.path("dst/pipe"), 50, 70, sink);
        } else {
            copytree_animated(native(), box.path("src"), box.path("dst"), 50, 70, sink);
        }
        EXPECT_EQ(read_file(box.path("dst/app")), "new content");
        EXPECT_EQ(fs::status(box.path("dst/app")).permissions() & fs::perms::all, fs::perms(0755));
        EXPECT_EQ(read_file(box.path("backup")), "old content");
        EXPECT_EQ(fs::status(box.path("backup")).permissions() & fs::perms::all, fs::perms(0600));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(box.path("dst/pipe"))));
        EXPECT_EQ(read_file(box.path("dst/pipe")), "bytes");
        EXPECT_EQ(names_in(box.path("dst")), (std::vector<std::string>{"app", "pipe"}));
    }
}

// The old file stays whole until the new one is complete; a copy abandoned or failed leaves
// the old file and no new file of its own.
TEST(CopiesReplaceTheName, AnUnfinishedCopyLeavesTheOldFileAndNothingElse) {
    Sandbox box;
    box.write("src/lib", std::string(100000, 'n'));
    box.write("dst/lib", "old library");
    {
        const auto copy = native().open_chunked_copy(box.path("src/lib"), box.path("dst/lib"));
        EXPECT_EQ(copy->next_chunk(60000), 60000u);
        EXPECT_EQ(read_file(box.path("dst/lib")), "old library");
    }
    EXPECT_EQ(read_file(box.path("dst/lib")), "old library");
    EXPECT_EQ(names_in(box.path("dst")), (std::vector<std::string>{"lib"}));

    // A folder at the name: the rename fails, and the new file goes with it.
    box.write("dst/main/keep.txt", "the user's");
    box.write("src/main", "program");
    RecordingSink sink;
    EXPECT_ANY_THROW(
        copy_file_animated(native(), box.path("src/main"), box.path("dst/main"), 50, 70, sink));
    EXPECT_ANY_THROW(
        native().make_tree_writer(box.path("dst"))->copy(box.path("src/main"), "main"));
    EXPECT_EQ(names_in(box.path("dst")), (std::vector<std::string>{"lib", "main"}));
    EXPECT_EQ(read_file(box.path("dst/main/keep.txt")), "the user's");
}

// A link standing in place of a folder below the destination is neither entered nor
// replaced: the copy fails and the link's target is untouched. New nested folders are made.
TEST(CopiesReplaceTheName, NoFolderIsEnteredThroughALink) {
    Sandbox box;
    box.write("src/x/a", "a");
    box.write("src/y/z/b", "b");
    box.mkdir("elsewhere");
    box.mkdir("dst");
    RecordingSink sink;
    NewFiles made;
    copytree_animated(native(), box.path("src"), box.path("dst"), 50, 70, sink, system_seconds,
                      &made);
    EXPECT_EQ(read_file(box.path("dst/y/z/b")), "b");
    EXPECT_EQ(made.size(), 2u);
    fs::remove_all(box.path("dst/y"));
    fs::create_directory_symlink(box.path("elsewhere"), box.path("dst/y"));
    EXPECT_ANY_THROW(copytree_animated(native(), box.path("src"), box.path("dst"), 50, 70, sink));
    EXPECT_TRUE(names_in(box.path("elsewhere")).empty());
    EXPECT_TRUE(fs::is_symlink(box.path("dst/y")));
}

TEST(CopytreeAnimated, RefusesAPipeWithoutWaitingForAWriter) {
    Sandbox box;
    box.mkdir("src");
    ASSERT_EQ(::mkfifo(box.path("src/pipe").c_str(), 0600), 0);
    RecordingSink sink;
    EXPECT_ANY_THROW(copytree_animated(native(), box.path("src"), box.path("dst"), 50, 70, sink));
    EXPECT_TRUE(sink.posts.empty());
}

TEST(CopytreeAnimated, CopiesManyFilesAcrossFoldersInAnyOrder) {
    // Files of one folder come in a run; later runs may return to a folder's parent.
    Sandbox box;
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* dir : {"", "a/", "a/b/", "c/", "a/b/d/"}) {
        for (int i = 0; i < 20; ++i) {
            const std::string rel = std::string(dir) + "f" + std::to_string(i);
            files.emplace_back(rel, rel + std::string(static_cast<std::size_t>(i) * 300, 'x'));
            box.write("src/" + rel, files.back().second);
        }
    }
    box.write("src/empty", "");
    RecordingSink sink;
    copytree_animated(native(), box.path("src"), box.path("dst"), 50, 70, sink);
    for (const auto& [rel, content] : files) EXPECT_EQ(read_file(box.path("dst/" + rel)), content);
    EXPECT_TRUE(testing::is_file(box.path("dst/empty")));
    EXPECT_EQ(fs::file_size(box.path("dst/empty")), 0u);
    ASSERT_FALSE(sink.posts.empty());
    EXPECT_EQ(sink.posts.back().percent, 70);
}

TEST(PlainCopies, CarryOnPastErrors) {
    Sandbox box;
    box.write("src/a.txt", "a");
    box.write("src/b.txt", "b");
    box.write("src/sub/c.txt", "c");
    box.write("dst/b.txt/occupied", "x");
    EXPECT_NO_THROW(copy_tree_plain(native(), box.path("src"), box.path("dst")));
    EXPECT_EQ(read_file(box.path("dst/a.txt")), "a");
    EXPECT_EQ(read_file(box.path("dst/sub/c.txt")), "c");
    EXPECT_NO_THROW(copy_file_plain(native(), box.path("missing"), box.path("dst/out")));
    EXPECT_NO_THROW(copy_file_plain(native(), box.path("src/a.txt"), box.path("dst/copy.txt")));
    EXPECT_EQ(read_file(box.path("dst/copy.txt")), "a");
}

// Over the in-memory platform: the walk goes by the kinds the listing gives, and a failure
// that the platform injects reaches the caller as a real one does.
TEST(CopiesOverThePlatform, WalkTheListedKindsAndStopAtTheFirstFailure) {
    testing::FakePlatform fake;
    fake.add_file("C:\\payload\\main.exe", "program");
    fake.add_file("C:\\payload\\lib.dll", "library");
    fake.add_file("C:\\payload\\sub\\data.bin", "data");
    fake.add_file("C:\\elsewhere\\shared.dll", "shared");
    fake.add_dir("C:\\elsewhere\\folder");
    fake.planted_links["C:\\payload\\shared.dll"] = "C:\\elsewhere\\shared.dll";
    fake.planted_links["C:\\payload\\folder-link"] = "C:\\elsewhere\\folder";

    StepClock slow{1000.0, 1.0};
    RecordingSink sink;
    copytree_animated(fake, "C:\\payload", "D:\\inst", 50, 70, sink, slow.fn());
    EXPECT_EQ(sink.posts,
              (std::vector<Post>{
                  {55, "main.exe"}, {60, "lib.dll"}, {65, "shared.dll"}, {70, "sub\\data.bin"}}));
    EXPECT_EQ(fake.file("D:\\inst\\shared.dll"), "shared") << "a file link gives its file";
    EXPECT_FALSE(fake.exists("D:\\inst\\folder-link")) << "a folder link is not followed";

    fake.unwritable.insert("D:\\again\\lib.dll");
    RecordingSink stopped;
    EXPECT_THROW(copytree_animated(fake, "C:\\payload", "D:\\again", 50, 70, stopped, slow.fn()),
                 std::runtime_error);
    EXPECT_EQ(fake.file("D:\\again\\main.exe"), "program") << "what was copied stays";
    EXPECT_FALSE(fake.exists("D:\\again\\sub\\data.bin")) << "nothing after the failure";
    EXPECT_EQ(stopped.posts, (std::vector<Post>{{55, "main.exe"}}));
}

TEST(CopiesOverThePlatform, OneFileCopyFailsWhereThePlatformSays) {
    testing::FakePlatform fake;
    fake.add_file("C:\\payload\\main.exe", std::string(kCopyChunkSize + 10, 'p'));
    fake.add_dir("D:\\inst");
    StepClock still;
    RecordingSink sink;
    copy_file_animated(fake, "C:\\payload\\main.exe", "D:\\inst\\main.exe", 50, 70, sink,
                       still.fn());
    EXPECT_EQ(fake.file("D:\\inst\\main.exe"), std::string(kCopyChunkSize + 10, 'p'));
    EXPECT_EQ(sink.posts, (std::vector<Post>{{69, ""}, {70, ""}}));

    fake.unreadable.insert("C:\\payload\\main.exe");
    fake.events.clear();
    EXPECT_THROW(copy_file_animated(fake, "C:\\payload\\main.exe", "D:\\other.exe", 50, 70, sink),
                 std::runtime_error);
    EXPECT_TRUE(fake.events.empty()) << "nothing is opened when the size cannot be read";

    fake.unreadable.clear();
    fake.unwritable.insert("D:\\inst\\main.exe");
    EXPECT_THROW(
        copy_file_animated(fake, "C:\\payload\\main.exe", "D:\\inst\\main.exe", 50, 70, sink),
        std::runtime_error);
    EXPECT_NO_THROW(copy_file_plain(fake, "C:\\payload\\main.exe", "D:\\inst\\main.exe"));
    EXPECT_TRUE(fake.file("D:\\inst\\main.exe")) << "the earlier copy stays";
}

}  // namespace
}  // namespace varnel
