// The shipped configuration and its product data: the uninstall key, the agreement and the
// icon.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <sstream>

#include "installer/sysops/base64.h"
#include "installer/sysops/config.h"

namespace varnel {
namespace {

TEST(ConfigTest, UninstallKeyEndsWithTheProductName) {
    EXPECT_EQ(REG_UNINSTALL_PATH,
              "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Qor Lumet");
    // The configuration object has to carry the same key as the constant, so a change to only one
    // of them fails here.
    EXPECT_EQ(shipped_config().reg_uninstall_path, REG_UNINSTALL_PATH);
    // The shortcut name is the product name plus the platform suffix checked below, e.g. "Qor
    // Lumet.desktop" off Windows.
    EXPECT_EQ(shortcut_file_name(), std::string("Qor Lumet") + std::string(SHORTCUT_SUFFIX));
}

// The installer's whole configuration as it ships, and the same values in shipped_config().
TEST(ConfigTest, ShippedSettings) {
    EXPECT_EQ(APP_NAME, "Qor Lumet");
    EXPECT_EQ(APP_VERSION, "1.0.0");
    EXPECT_EQ(APP_PUBLISHER, "Norvane");
    EXPECT_EQ(ADMIN_MODE, "installer_only");
    EXPECT_TRUE(REQUIRE_ADMIN);
    EXPECT_FALSE(GRANT_FOLDER_WRITE);
#ifdef _WIN32
    EXPECT_EQ(EXE_FILENAME, "main.exe");
    EXPECT_EQ(SHORTCUT_SUFFIX, ".lnk");
#else
    // This machine's stand-ins: the program without an extension, desktop entries.
    EXPECT_EQ(EXE_FILENAME, "main");
    EXPECT_EQ(SHORTCUT_SUFFIX, ".desktop");
#endif
    EXPECT_EQ(FOLDER_NAME, "main");
    EXPECT_FALSE(ONE_FILE);
    EXPECT_EQ(MAX_ATTEMPTS, 5);
    EXPECT_EQ(RETRY_DELAY, std::chrono::seconds(3));

    // Each field must equal its constant, so a constant changed without the object, or the other
    // way round, fails here.
    const Config& cfg = shipped_config();
    EXPECT_EQ(cfg.app_name, APP_NAME);
    EXPECT_EQ(cfg.app_version, APP_VERSION);
    EXPECT_EQ(cfg.app_publisher, APP_PUBLISHER);
    EXPECT_EQ(cfg.admin_mode, ADMIN_MODE);
    EXPECT_EQ(cfg.require_admin, REQUIRE_ADMIN);
    EXPECT_EQ(cfg.grant_folder_write, GRANT_FOLDER_WRITE);
    EXPECT_EQ(cfg.exe_filename, EXE_FILENAME);
    EXPECT_EQ(cfg.folder_name, FOLDER_NAME);
    EXPECT_EQ(cfg.one_file, ONE_FILE);
    EXPECT_EQ(cfg.max_attempts, MAX_ATTEMPTS);
    EXPECT_EQ(cfg.retry_delay, RETRY_DELAY);
    EXPECT_EQ(cfg.license_text, LICENSE_TEXT);
    EXPECT_EQ(cfg.icon_b64, ICON_B64);
    EXPECT_EQ(cfg.shortcut_suffix, SHORTCUT_SUFFIX);
}

TEST(ConfigTest, AgreementHasATitleAndSeventeenNumberedSectionsWithClauses) {
    std::istringstream in{std::string(LICENSE_TEXT)};
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "QOR LUMET END-USER LICENSE AGREEMENT");
    // next_section is the number the next heading must carry; clauses_in_section counts the
    // clauses of the section currently open.
    int next_section = 1;
    int clauses_in_section = 0;
    while (std::getline(in, line)) {
        const std::string section_prefix = std::to_string(next_section) + ". ";
        // Only a heading with the expected number opens a section, so a skipped or repeated number
        // ends the count early; before it opens, the section it closes must have had a clause.
        if (line.rfind(section_prefix, 0) == 0) {
            if (next_section > 1) {
                EXPECT_GT(clauses_in_section, 0) << "section " << next_section - 1;
            }
            ++next_section;
            clauses_in_section = 0;
        } else if (next_section > 1 && line.rfind(std::to_string(next_section - 1) + "." +
                                                      std::to_string(clauses_in_section + 1) + ". ",
                                                  0) == 0) {
            // Clauses must run in order: in section 3, after "3.1. " only a line starting "3.2. "
            // counts.
            ++clauses_in_section;
        }
    }
    // After the loop next_section is one past the last heading found, e.g. 18 after "17. ".
    EXPECT_EQ(next_section - 1, 17);
    // The loop checks each section only when the next one opens, so the last section is checked
    // here.
    EXPECT_GT(clauses_in_section, 0);
}

std::uint32_t le32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    // Reads four bytes little-endian, the byte at at+3 ending up highest: 01 00 00 00 gives 1.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

TEST(ConfigTest, IconIsAnIcoOfThirtyTwoBitPngImagesFrom16To256) {
    const auto ico = decode_base64(ICON_B64);
    ASSERT_TRUE(ico);
    ASSERT_GE(ico->size(), 6u);
    // The ICO header starts with a reserved zero word, then type 1 (an icon), both little-endian.
    EXPECT_EQ(ico->substr(0, 4), std::string("\0\0\1\0", 4));
    // Only the low byte of the image count at offset 4 is read.
    const unsigned count = static_cast<unsigned char>((*ico)[4]);
    std::vector<unsigned> sizes;
    for (unsigned i = 0; i < count; ++i) {
        // Directory entries are 16 bytes each and follow the 6-byte header.
        const std::size_t entry = 6 + 16 * i;
        ASSERT_LE(entry + 16, ico->size());
        const unsigned w = static_cast<unsigned char>((*ico)[entry]);
        // A width byte of 0 stands for 256 in the ICO format.
        sizes.push_back(w == 0 ? 256 : w);
        EXPECT_EQ(static_cast<unsigned char>((*ico)[entry + 6]), 32u);  // bits per pixel
        // Entry bytes 8 to 11 hold the image's length and bytes 12 to 15 its offset in the file.
        const std::uint32_t len = le32(*ico, entry + 8), offset = le32(*ico, entry + 12);
        // Both are widened before adding, so a large length plus offset cannot wrap around in 32
        // bits.
        ASSERT_LE(std::size_t{offset} + len, ico->size());
        const std::string png = ico->substr(offset, len);
        // After the 8-byte signature come the IHDR chunk's length and type, then its 4-byte width
        // and height, so the bit depth is byte 24 and the colour type byte 25.
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        // IHDR: 8-bit depth, colour type 6 (RGBA).
        EXPECT_EQ(static_cast<unsigned char>(png[24]), 8u);
        EXPECT_EQ(static_cast<unsigned char>(png[25]), 6u);
    }
    // Sizes are collected in directory order, so the images must also be listed from smallest to
    // largest.
    EXPECT_EQ(sizes, (std::vector<unsigned>{16, 24, 32, 48, 64, 128, 256}));
}

TEST(Base64Test, DecodesStandardTextAndRejectsTheRest) {
    // nullopt means the text must be rejected; an empty text decodes to an empty string.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"", std::string()},
        {"TWFu", std::string("Man")},
        {"TWE=", std::string("Ma")},
        {"TQ==", std::string("M")},
        {"TW\nFu\r\n", std::string("Man")},
        {"+/+/", std::string("\xFB\xFF\xBF")},
        {"TWF", std::nullopt},
        {"TQ=a", std::nullopt},
        {"T===", std::nullopt},
        {"TQ==TWFu", std::nullopt},
        {"TW-u", std::nullopt},
    };
    // Line breaks inside the text are skipped; a cut-off group, padding followed by a letter or by
    // more data, three padding signs and the URL-safe '-' are all rejected.
    for (const auto& [text, expected] : cases) EXPECT_EQ(decode_base64(text), expected) << text;
}

}  // namespace
}  // namespace varnel
