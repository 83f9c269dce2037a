// Unpacking a binary resource payload into a private folder that goes away with the installer.
#include "installer/ui/payload_extraction.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>

#include "support/sandbox.h"

namespace varnel {
namespace {
namespace fs = std::filesystem;

QByteArray test_payload() {
    QFile file(QStringLiteral(VARNEL_TEST_PAYLOAD_RCC));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(PayloadExtraction, UnpacksEveryFileExecutableIntoAPrivateFolderAndRemovesIt) {
    testing::Sandbox box;  // TMPDIR below the sandbox
    static const QByteArray data = test_payload();
    ASSERT_FALSE(data.isEmpty());
    std::string folder;
    {
        PayloadExtraction payload(reinterpret_cast<const unsigned char*>(data.constData()),
                                  static_cast<std::size_t>(data.size()));
        ASSERT_TRUE(payload.ok());
        folder = payload.path().toStdString();
        EXPECT_EQ(fs::path(folder).parent_path(), fs::path(box.path("tmp")));
        EXPECT_EQ(testing::read_file(folder + "/main/main"), "#!/bin/sh\necho payload program\n");
        EXPECT_EQ(testing::read_file(folder + "/main/sub/readme.txt"), "notes\n");
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u) << "the extraction folder is private";
        ASSERT_EQ(::stat((folder + "/main/main").c_str(), &st), 0);
        EXPECT_TRUE(st.st_mode & S_IXUSR) << "the program can run from there";
    }
    EXPECT_FALSE(fs::exists(folder)) << "removed when the installer ends";
}

TEST(PayloadExtraction, NoPayloadMeansNoFolder) {
    testing::Sandbox box;
    PayloadExtraction none(nullptr, 0);
    EXPECT_FALSE(none.ok());
    EXPECT_TRUE(none.path().isEmpty());
    EXPECT_TRUE(fs::is_empty(box.path("tmp")));
}

// A payload that cannot be unpacked says why and leaves nothing in the temporary folder.
TEST(PayloadExtraction, FailedUnpackNamesTheReasonAndLeavesNothing) {
    static const QByteArray data = test_payload();
    ASSERT_FALSE(data.isEmpty());
    const auto unpack = [] {
        return std::make_unique<PayloadExtraction>(
            reinterpret_cast<const unsigned char*>(data.constData()),
            static_cast<std::size_t>(data.size()));
    };
    {
        SCOPED_TRACE("files larger than the device takes");
        testing::Sandbox box;
        // The file size limit stands in for a full device: writes past it fail (EFBIG).
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 10;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const auto payload = unpack();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_FALSE(payload->ok());
        EXPECT_EQ(payload->error(), QString::fromLocal8Bit(std::strerror(EFBIG)));
        EXPECT_TRUE(fs::is_empty(box.path("tmp"))) << "the half-made folder is gone";
    }
    {
        SCOPED_TRACE("a temporary folder that is a file");
        testing::Sandbox box;
        fs::remove_all(box.path("tmp"));
        box.write("tmp", "not a folder");
        const auto payload = unpack();
        EXPECT_FALSE(payload->ok());
        EXPECT_FALSE(payload->error().isEmpty());
        EXPECT_EQ(testing::read_file(box.path("tmp")), "not a folder");
    }
}

}  // namespace
}  // namespace varnel
