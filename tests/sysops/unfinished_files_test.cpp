// What a writer killed between making its new file and renaming it leaves, recognised by name
// and removed from an installation folder through its handle; and a real writer process
// killed with SIGKILL in the middle of its write.
#include "installer/sysops/unfinished_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "installer/sysops/platform.h"
#include "installer/sysops/posix/posix_files.h"
#include "posix_test_support.h"

namespace varnel {
namespace {
namespace fs = std::filesystem;

TEST(UnfinishedFiles, NamesOfTheProductsOwnTemporaryFiles) {
    struct Case {
        const char* entry;
        const char* own;
        bool unfinished;
    };
    const Case cases[] = {
        {".liblindrel.so.A1b2C3", "liblindrel.so", true},  // POSIX copy and replace
        {".main.zzzzzz", "main", true},
        {".varnel.Q9w8E7", "liblindrel.so", true},            // a name near the limit
        {".main.exe.1234-5678901-0.new", "main.exe", true},   // Windows copy
        {".main.exe.1234-5678901-15.tmp", "main.exe", true},  // Windows replace
        {"liblindrel.so.A1b2C3", "liblindrel.so", false},     // not hidden
        {".liblindrel.so.A1b2C", "liblindrel.so", false},     // five characters
        {".liblindrel.so.A1b2C3D", "liblindrel.so", false},   // seven
        {".liblindrel.so.A1b2-3", "liblindrel.so", false},    // not letters and digits
        {".notes.txt.A1b2C3", "liblindrel.so", false},        // the user's own name
        {".main.exe.12-34.new", "main.exe", false},           // two numbers
        {".main.exe.1a-2-3.new", "main.exe", false},
        {".main.exe.1-2-3.old", "main.exe", false},
        {".main.", "main", false},
        {".main.A1b2C3", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_unfinished_file_of(c.entry, c.own), c.unfinished)
            << c.entry << " of " << c.own;
}

void write(const std::string& path, const std::string& text = "x") { std::ofstream(path) << text; }

TEST(UnfinishedFiles, OnlyTheProductsUnfinishedFilesAreRemovedFromTheFolderAndItsSubFolders) {
    testing::TempDir dir;
    fs::create_directories(dir / "plugins");
    const std::vector<std::string> ours{".main.Ab12Cd", ".liblindrel.so.000000", ".varnel.zzzzzz",
                                        "plugins/.libx.so.abcdef"};
    const std::vector<std::string> kept{
        "main",     ".main.Ab12C",     ".notes.Ab12Cd",
        "user.txt", "plugins/libx.so", ".libx.so.abcdef" /* not in this folder */};
    for (const auto& name : ours) write(dir / name);
    for (const auto& name : kept) write(dir / name);
    // A link and a folder under such a name are not files of a writer.
    write(dir / "target");
    fs::create_symlink(dir / "target", dir / ".main.LINK12");
    fs::create_directory(dir / ".main.DIR123");

    std::string error;
    auto folder = platform().open_folder(dir.path(), error);
    ASSERT_TRUE(folder) << error;
    std::vector<std::string> removed =
        remove_unfinished_files(*folder, {"main", "liblindrel.so", "plugins/libx.so"});
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> expected = ours;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    for (const auto& name : ours) EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::is_symlink(dir / ".main.LINK12"));
    EXPECT_TRUE(fs::is_directory(dir / ".main.DIR123"));
    EXPECT_TRUE(fs::exists(dir / "target"));
}

// The temporary files of `dir`: the writer's new file, not yet renamed (".libanalyzer.so."
// and six characters).
std::vector<std::string> temporary_files(const std::string& dir) {
    const std::string prefix = ".libanalyzer.so.";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix)) names.push_back(name);
    }
    return names;
}

TEST(UnfinishedFiles, AWriterKilledInTheMiddleLeavesAFileThatTheSweepRemoves) {
    testing::TempDir dir;
    const std::string target = dir / "libanalyzer.so";
    const pid_t writer = ::fork();
    if (writer == 0) {
        // Replaces the file again and again: at any moment it may be inside a write.
        const std::string big(8 << 20, 'x');
        for (;;) posix::replace_file_contents(target, big, 0755);
    }
    ASSERT_GT(writer, 0);
    // Stopped while its new file stands under the temporary name, then killed there.
    bool caught = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!caught && std::chrono::steady_clock::now() < deadline) {
        if (temporary_files(dir.path()).empty()) continue;
        ::kill(writer, SIGSTOP);
        int status = 0;
        ::waitpid(writer, &status, WUNTRACED);
        caught = !temporary_files(dir.path()).empty();
        if (!caught) ::kill(writer, SIGCONT);
    }
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(caught) << "the writer was never caught inside a write";
    ASSERT_FALSE(temporary_files(dir.path()).empty());

    std::string error;
    auto folder = platform().open_folder(dir.path(), error);
    ASSERT_TRUE(folder) << error;
    remove_unfinished_files(*folder, {"libanalyzer.so"});
    EXPECT_TRUE(temporary_files(dir.path()).empty());
}

}  // namespace
}  // namespace varnel
