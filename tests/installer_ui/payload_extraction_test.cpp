// Unpacking the checked payload into a private folder that goes away with the installer.
#include "installer/ui/payload_extraction.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include "support/payload_fixture.h"
#include "support/sandbox.h"

namespace varnel {
namespace {
namespace fs = std::filesystem;

const QString kFolderName = QStringLiteral("main");

CarriedPayload fixture_payload(const testing::Sandbox& box,
                               const std::string& packed = testing::packed_fixture()) {
    const auto reading = read_carried_payload(
        QString::fromStdString(testing::write_program(box.path("varnel"), packed)));
    EXPECT_TRUE(reading.payload);
    return reading.payload.value_or(CarriedPayload{});
}

TEST(PayloadExtraction, UnpacksEveryFileExecutableIntoAPrivateFolderAndRemovesIt) {
    testing::Sandbox box;  // TMPDIR below the sandbox
    const CarriedPayload carried = fixture_payload(box);
    std::string folder;
    {
        PayloadExtraction payload(carried, kFolderName);
        ASSERT_TRUE(payload.ok()) << payload.error().toStdString();
        folder = payload.path().toStdString();
        EXPECT_EQ(fs::path(folder).parent_path(), fs::path(box.path("tmp")));
        for (std::size_t i = 0; i < testing::kFixturePaths.size(); ++i) {
            const std::string file = folder + "/main/" + testing::kFixturePaths[i];
            EXPECT_EQ(testing::read_file(file), testing::kFixtureContents[i]);
            struct stat st {};
            ASSERT_EQ(::stat(file.c_str(), &st), 0);
            EXPECT_TRUE(st.st_mode & S_IXUSR) << "the program can run from there";
        }
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u) << "the extraction folder is private";
    }
    EXPECT_FALSE(fs::exists(folder)) << "removed when the installer ends";
}

// The payload's digest matches, yet a file's recorded digest is not that of its bytes (the
// record was made wrong): the file is told once written, and nothing stays.
TEST(PayloadExtraction, AFileThatDoesNotMatchItsRecordIsDamageAndLeavesNothing) {
    testing::Sandbox box;
    const auto& contents = testing::kFixtureContents;
    const std::string record =
        qor::digest_of(contents[0]).hex() + ' ' + std::to_string(contents[0].size()) + " main\n" +
        qor::digest_of("other").hex() + ' ' + std::to_string(contents[1].size()) + " lib.so\n" +
        qor::digest_of(contents[2]).hex() + ' ' + std::to_string(contents[2].size()) + " c\n";
    const CarriedPayload carried = fixture_payload(box, testing::packed_with_record(record));
    PayloadExtraction payload(carried, kFolderName);
    EXPECT_FALSE(payload.ok());
    EXPECT_EQ(payload.failure(), PayloadExtraction::Failure::damaged);
    EXPECT_TRUE(fs::is_empty(box.path("tmp")));
}

// A record path that is no plain relative one is refused where it is used as well: nothing is
// made below the working folder, the temporary folder or anywhere else, and the installer is
// called damaged (its temporary folder is not blamed).
TEST(PayloadExtraction, ARecordPathOutsideThePlainFormIsDamageAndMakesNothing) {
    for (const char* path : {":x/y", ":y", "../y", "x/../../y", "C:y", "x\\y"}) {
        SCOPED_TRACE(path);
        testing::Sandbox box;
        const CarriedPayload good = fixture_payload(box);
        CarriedPayload crafted = good;
        crafted.files[1].file.path = path;
        fs::create_directory(box.path("work"));
        const fs::path before = fs::current_path();
        fs::current_path(box.path("work"));
        const PayloadExtraction payload(crafted, kFolderName);
        fs::current_path(before);
        EXPECT_FALSE(payload.ok());
        EXPECT_EQ(payload.failure(), PayloadExtraction::Failure::damaged);
        EXPECT_TRUE(fs::is_empty(box.path("work"))) << "made below the working folder";
        EXPECT_TRUE(fs::is_empty(box.path("tmp")));
    }
}

// A payload that cannot be unpacked says why and leaves nothing in the temporary folder.
TEST(PayloadExtraction, FailedUnpackNamesTheReasonAndLeavesNothing) {
    {
        SCOPED_TRACE("files larger than the device takes");
        testing::Sandbox box;
        const CarriedPayload carried = fixture_payload(box);
        // The file size limit stands in for a full device: writes past it fail (EFBIG).
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 10;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const auto payload = std::make_unique<PayloadExtraction>(carried, kFolderName);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_FALSE(payload->ok());
        EXPECT_EQ(payload->failure(), PayloadExtraction::Failure::temporary_folder);
        EXPECT_EQ(payload->error(), QString::fromLocal8Bit(std::strerror(EFBIG)));
        EXPECT_TRUE(fs::is_empty(box.path("tmp"))) << "the half-made folder is gone";
    }
    {
        SCOPED_TRACE("a temporary folder that is a file");
        testing::Sandbox box;
        const CarriedPayload carried = fixture_payload(box);
        fs::remove_all(box.path("tmp"));
        box.write("tmp", "not a folder");
        const PayloadExtraction payload(carried, kFolderName);
        EXPECT_FALSE(payload.ok());
        EXPECT_EQ(payload.failure(), PayloadExtraction::Failure::temporary_folder);
        EXPECT_FALSE(payload.error().isEmpty());
        EXPECT_EQ(testing::read_file(box.path("tmp")), "not a folder");
    }
}

std::set<std::string> varnel_folders_at_the_root() {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator("/"))
        if (entry.path().filename().string().rfind("varnel-", 0) == 0)
            found.insert(entry.path().string());
    return found;
}

// TMPDIR naming a folder that does not exist: the folder is named as it was given (never
// the root folder in its place), and nothing is made anywhere.
TEST(PayloadExtraction, AMissingTemporaryFolderIsNamedNotReplacedByTheRoot) {
    testing::Sandbox box;
    const CarriedPayload carried = fixture_payload(box);
    const std::string missing = box.path("no-such-folder");
    ::setenv("TMPDIR", missing.c_str(), 1);  // the sandbox restores it
    const auto before = varnel_folders_at_the_root();
    const PayloadExtraction payload(carried, kFolderName);
    EXPECT_FALSE(payload.ok());
    EXPECT_EQ(payload.failure(), PayloadExtraction::Failure::temporary_folder);
    EXPECT_EQ(payload.temporary_folder().toStdString(), missing);
    EXPECT_EQ(payload.error(), QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_TRUE(payload.path().isEmpty());
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(varnel_folders_at_the_root(), before);
}

TEST(PayloadExtraction, WithoutTmpdirTheSystemTemporaryFolderIsUsed) {
    testing::Sandbox box;
    ::unsetenv("TMPDIR");
    EXPECT_EQ(temporary_folder(), QStringLiteral("/tmp"));
    ::setenv("TMPDIR", "", 1);
    EXPECT_EQ(temporary_folder(), QStringLiteral("/tmp"));
}

}  // namespace
}  // namespace varnel
