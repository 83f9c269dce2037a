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
             std::string(),                      // no file at all
             digest + " 5 :x/y\n",               // a Qt resource path
             good + digest + " 5 C:x\n",         // a drive letter, on a later line
             digest + " 5 a\xff\n",              // not UTF-8
         })
        EXPECT_FALSE(qor::parse_manifest(bad)) << bad;
}

// Only names that every system and Qt read as a plain entry of the folder pass.
TEST(Manifest, SafeRelativePaths) {
    for (const char* ok :
         {"main", "a/b/c.so", ".hidden", "a..b", "Рабочий стол/x", "a b/c", "lib.so.6", "x/CONSOLE",
          "COM10", "nul_x", "emoji \xf0\x9f\x98\x80", "\xef\xbf\xbd", "\xf4\x8f\xbf\xbf"})
        EXPECT_TRUE(qor::is_safe_relative_path(ok)) << ok;
    const std::string_view bad_paths[] = {
        "",
        "/main",
        "a/",
        "./a",
        "a/./b",
        "a/..",
        "..",
        "a//b",  // not inside the folder
        ":x/y",
        "a/:b",
        ":",
        "C:main",
        "C:/main",
        "a/b:stream",  // Qt resources, drives, streams
        "a\\b",
        "\\\\host/x",  // Windows separators
        "a\nb",
        "a\x7f",
        "a\tb",
        "a\xc2\x85"
        "b",
        "a\xc2\x9f",                  // control characters (C0, C1)
        std::string_view("a\0b", 3),  // NUL
        "a*",
        "a?",
        "a\"b",
        "a<b",
        "a>b",
        "a|b",  // refused or special on Windows
        "a.",
        "a/b./c",
        "a ",
        "a /b",  // Windows drops a final dot or blank
        "CON",
        "con.txt",
        "x/Nul",
        "aux.tar.gz",
        "PRN",
        "COM1",
        "lpt9.x",
        "CON .txt",  // devices
        "a\xff",
        "\xc0\xaf",
        "\xe0\x80\xaf",
        "\xed\xa0\x80",
        "\xf4\x90\x80\x80",  // not UTF-8
        "\xc3",
        "a\xe2\x82",
        "\x80",
        "\xf8\x88\x80\x80\x80",
    };
    for (const std::string_view bad : bad_paths)
        EXPECT_FALSE(qor::is_safe_relative_path(bad)) << testing::PrintToString(std::string(bad));
}

}  // namespace
