// Unpacking a binary resource payload into a private folder that goes away with the installer.
#include "installer/ui/payload_extraction.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <filesystem>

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

}  // namespace
}  // namespace varnel
