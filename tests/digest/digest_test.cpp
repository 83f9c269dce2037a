#include "digest/digest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qor::Digest;
using qor::ShippedFile;

TEST(Digest, OfDataGivenInPiecesEqualsTheDigestOfTheWhole) {
    const std::string data = "libanalyzer.so: " + std::string(100000, '\x7f') + "end";
    qor::DigestBuilder builder;
    builder.add(data.substr(0, 1));
    builder.add(data.substr(1, 65535));
    builder.add(std::string_view());
    builder.add(data.substr(65536));
    EXPECT_EQ(builder.finish(), qor::digest_of(data));
}

TEST(Digest, TellsOneChangedBitAndOneMissingByte) {
    const std::string built(4096, 'a');
    std::string flipped = built;
    flipped[2000] ^= 0x01;
    EXPECT_NE(qor::digest_of(flipped), qor::digest_of(built));
    EXPECT_NE(qor::digest_of(built.substr(0, built.size() - 1)), qor::digest_of(built));
    EXPECT_NE(qor::digest_of(built + '\0'), qor::digest_of(built));
}

TEST(Digest, HexTextReadsBackAndNothingElseDoes) {
    const Digest digest = qor::digest_of("main");
    const std::string hex = digest.hex();
    EXPECT_EQ(hex.size(), 32u);
    EXPECT_EQ(Digest::from_hex(hex), digest);
    for (const std::string& bad : {std::string(), hex.substr(1), hex + "0", "G" + hex.substr(1),
                                   "A" + hex.substr(1), hex.substr(0, 31) + " "})
        EXPECT_FALSE(Digest::from_hex(bad)) << bad;
}

TEST(Manifest, ReadsBackWhatWasRecorded) {
    const std::vector<ShippedFile> files{{"libanalyzer.so", 123, qor::digest_of("a")},
                                         {"sub dir/Кор Люмет.png", 0, qor::digest_of("")}};
    const std::string text = qor::format_manifest(files);
    EXPECT_EQ(qor::parse_manifest(text), files);
    EXPECT_EQ(qor::parse_manifest(""), std::vector<ShippedFile>{});
}

TEST(Manifest, RefusesADamagedRecord) {
    const std::string digest = qor::digest_of("x").hex();
    const std::string good = digest + " 5 main.so\n";
    ASSERT_TRUE(qor::parse_manifest(good));
    for (const std::string& bad : {
             digest + " 5 main.so",              // cut: no line end
             digest + "  5 main.so\n",           // a doubled blank
             digest + " -5 main.so\n",           // no size
             digest + " 5x main.so\n",           // size with more after it
             digest + " 5 \n",                   // no path
             digest.substr(1) + " 5 main.so\n",  // short digest
             digest + " 5 ../main.so\n",         // leaves the folder
             digest + " 5 /etc/passwd\n",        // absolute
             digest + " 5 a//b\n",               // empty part
             digest + " 5 a\\b\n",               // a Windows separator
             good + good,                        // one path twice
         })
        EXPECT_FALSE(qor::parse_manifest(bad)) << bad;
}

TEST(Manifest, SafeRelativePaths) {
    for (const char* ok : {"main", "a/b/c.so", ".hidden", "a..b", "Рабочий стол/x"})
        EXPECT_TRUE(qor::is_safe_relative_path(ok)) << ok;
    for (const char* bad :
         {"", "/main", "a/", "./a", "a/./b", "a/..", "..", "a\\b", "a\nb", "a\x7f"})
        EXPECT_FALSE(qor::is_safe_relative_path(bad)) << bad;
}

}  // namespace
