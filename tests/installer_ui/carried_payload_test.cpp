// The payload the installer carries after its program image: packed as the build packs it,
// read back from real files, and damaged the ways a download is damaged.
#include "installer/ui/carried_payload.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cstdint>
#include <functional>
#include <string>

#include "support/payload_fixture.h"
#include "support/sandbox.h"

namespace varnel {
namespace {

using testing::kFixtureContents;
using testing::kFixtureImage;
using testing::kFixturePaths;

// This turns a byte view into a std::string so that gtest can compare it with the fixture contents
// and print both when they differ.
std::string as_string(QByteArrayView bytes) { return std::string(bytes.data(), bytes.size()); }

// The packed fixture is written out as a program file and read back. Each file must come back in
// record order with its path, size and digest, and bytes_of must give exactly that file's
// contents.
TEST(CarriedPayload, ReadsBackEveryFileWithItsRecord) {
    testing::Sandbox box;
    const auto reading = read_carried_payload(QString::fromStdString(
        testing::write_program(box.path("varnel"), testing::packed_fixture())));
    ASSERT_TRUE(reading.payload) << reading.error.toStdString();
    const CarriedPayload& payload = *reading.payload;
    ASSERT_EQ(payload.files.size(), kFixturePaths.size());
    for (std::size_t i = 0; i < kFixturePaths.size(); ++i) {
        const CarriedFile& file = payload.files[i];
        EXPECT_EQ(file.file.path, kFixturePaths[i]);
        EXPECT_EQ(file.file.size, kFixtureContents[i].size());
        EXPECT_EQ(file.file.digest, qor::digest_of(kFixtureContents[i]));
        EXPECT_EQ(as_string(payload.bytes_of(file)), kFixtureContents[i]);
    }
    EXPECT_EQ(payload.record().size(), kFixturePaths.size());
}

// Where the parts of the packed fixture lie.
struct Layout {
    // The packed bytes run as image, payload, record, trailer. record_end is where the trailer
    // starts (size - kTrailerSize), and the record lies between payload_end and record_end.
    std::size_t image_end, payload_end, record_end, size;
};
Layout fixture_layout() {
    const std::string packed = testing::packed_fixture();
    std::size_t payload = 0;
    for (const std::string& content : kFixtureContents) payload += content.size();
    const std::size_t image_end = kFixtureImage.size();
    // For example, if the contents total 300 bytes after a 1000-byte image, the payload spans
    // 1000..1300, and the record fills the space from 1300 to the trailer.
    return {image_end, image_end + payload, packed.size() - kTrailerSize, packed.size()};
}

struct Damage {
    // The name is shown through SCOPED_TRACE, so a failing case can be identified. apply changes a
    // fresh copy of the packed bytes in place, using the layout's offsets.
    const char* name;
    std::function<void(std::string&, const Layout&)> apply;
};

void flip(std::string& bytes, std::size_t at, unsigned char bit) {
    // XOR flips only the bits set in `bit`, so applying the same flip a second time restores the
    // byte.
    bytes[at] = static_cast<char>(static_cast<unsigned char>(bytes[at]) ^ bit);
}

// Adds `delta` to the little-endian 64-bit size at `at`.
void add_to_size(std::string& bytes, std::size_t at, std::int64_t delta) {
    std::uint64_t value = 0;
    // Bytes are read from at + 7 down to at, each shifted in below the last, so the byte at `at`
    // ends up least significant.
    for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    // The unsigned addition wraps, so a delta of -1 subtracts one. For example, a stored 0x10
    // becomes 0x0F.
    value += static_cast<std::uint64_t>(delta);
    // The result is written back least significant byte first, which keeps the same little-endian
    // form.
    for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Every damage is told before the record is read as one, and is reported as a damaged
// installer, not as a file that could not be read.
TEST(CarriedPayload, EveryDamageOfTheDownloadIsTold) {
    // The trailer is read here as a magic at record_end, a payload size at +8, a record size at
    // +16, and a digest that ends the file. Every region gets at least one flip, cut or append.
    const Damage damages[] = {
        {"the first byte of the program image", [](auto& b, auto&) { flip(b, 0, 0x01); }},
        {"a byte inside the program image",
         [](auto& b, auto& l) { flip(b, l.image_end / 2, 0xff); }},
        {"the last byte of the program image",
         [](auto& b, auto& l) { flip(b, l.image_end - 1, 0x40); }},
        {"a byte of a carried file", [](auto& b, auto& l) { flip(b, l.image_end + 40, 0xff); }},
        {"the first byte of the first file", [](auto& b, auto& l) { flip(b, l.image_end, 1); }},
        {"the last byte of the last file", [](auto& b, auto& l) { flip(b, l.payload_end - 1, 1); }},
        {"one bit of the record (a size)",
         [](auto& b, auto& l) { flip(b, l.payload_end + 34, 0x01); }},
        {"one bit of the record (a path)",
         [](auto& b, auto& l) { flip(b, l.record_end - 3, 0x20); }},
        {"one bit of the trailer's payload size",
         [](auto& b, auto& l) { flip(b, l.record_end + 8, 1); }},
        {"one bit of the trailer's record size",
         [](auto& b, auto& l) { flip(b, l.record_end + 16, 4); }},
        {"a byte moved from the payload to the record (the same bytes covered)",
         [](auto& b, auto& l) {
             // Taking one from the payload size and adding one to the record size moves the
             // boundary between them while the sum stays the same. A check on the total covered
             // length alone would therefore see nothing wrong.
             add_to_size(b, l.record_end + 8, -1);
             add_to_size(b, l.record_end + 16, +1);
         }},
        {"one bit of the digest", [](auto& b, auto& l) { flip(b, l.size - 1, 0x80); }},
        {"the magic", [](auto& b, auto& l) { b[l.record_end] = 'X'; }},
        {"a payload size beyond any file",
         [](auto& b, auto& l) { b.replace(l.record_end + 8, 8, std::string(8, '\xff')); }},
        {"a record size beyond any file",
         [](auto& b, auto& l) { b.replace(l.record_end + 16, 8, std::string(8, '\xff')); }},
        {"cut inside the image", [](auto& b, auto& l) { b.resize(l.image_end / 2); }},
        {"cut where the payload starts", [](auto& b, auto& l) { b.resize(l.image_end); }},
        {"cut inside the payload", [](auto& b, auto& l) { b.resize(l.image_end + 100); }},
        {"cut inside the record", [](auto& b, auto& l) { b.resize(l.payload_end + 10); }},
        {"cut where the trailer starts", [](auto& b, auto& l) { b.resize(l.record_end); }},
        {"cut inside the trailer", [](auto& b, auto& l) { b.resize(l.record_end + 20); }},
        {"the last byte missing", [](auto& b, auto& l) { b.resize(l.size - 1); }},
        {"nothing left", [](auto& b, auto&) { b.clear(); }},
        {"one byte appended", [](auto& b, auto&) { b += 'x'; }},
        {"a block of zeros appended", [](auto& b, auto&) { b += std::string(4096, '\0'); }},
        {"the trailer appended again",
         [](auto& b, auto& l) { b += b.substr(l.record_end, kTrailerSize); }},
    };
    testing::Sandbox box;
    const Layout layout = fixture_layout();
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Each damage starts from freshly packed bytes, so the cases never add up.
        std::string bytes = testing::packed_fixture();
        damage.apply(bytes, layout);
        // This guards against a damage that leaves the bytes unchanged; such a case would wrongly
        // pass as a told damage.
        ASSERT_NE(bytes, testing::packed_fixture());
        const auto reading = read_carried_payload(
            QString::fromStdString(testing::write_program(box.path("varnel"), bytes)));
        EXPECT_FALSE(reading.payload);
        // Failing to yield a payload is not enough here: the reading must also be flagged as
        // damaged.
        EXPECT_TRUE(reading.damaged);
    }
}

// A trailer made for the bytes it follows (the digest matches) over a record that is not one
// of the payload: the record is read strictly, and the installer is damaged all the same.
TEST(CarriedPayload, ARecordThatDoesNotDescribeThePayloadIsDamage) {
    const auto line = [](const std::string& path, std::size_t size, const std::string& content) {
        // A record line is "<hex digest> <size> <path>" followed by a newline. Size and content
        // are passed separately, so a case can state a false size while the digest still matches
        // the real bytes.
        return qor::digest_of(content).hex() + ' ' + std::to_string(size) + ' ' + path + '\n';
    };
    const std::string& a = kFixtureContents[0];
    const std::string& b = kFixtureContents[1];
    const std::string& c = kFixtureContents[2];
    const std::string cases[][2] = {
        {"a path that leaves the folder",
         line("main", a.size(), a) + line("../evil", b.size(), b) + line("x", c.size(), c)},
        {"an absolute path",
         line("/usr/bin/main", a.size(), a) + line("b", b.size(), b) + line("c", c.size(), c)},
        {"a path twice",
         line("main", a.size(), a) + line("main", b.size(), b) + line("c", c.size(), c)},
        {"files shorter than the payload", line("main", a.size(), a) + line("b", b.size(), b)},
        {"a file past the payload's end",
         line("main", a.size(), a) + line("b", b.size(), b) + line("c", c.size() + 1, c)},
        {"a size that overflows", line("main", a.size(), a) + line("b", 0, b) +
                                      qor::digest_of(c).hex() + " 18446744073709551615 c\n"},
        {"a last line without its end",
         line("main", a.size(), a) + line("b", b.size(), b) + qor::digest_of(c).hex() + " 6 c"},
        {"no record", ""},
        {"a Qt resource path",
         line("main", a.size(), a) + line(":x/y", b.size(), b) + line("c", c.size(), c)},
        {"a drive letter",
         line("main", a.size(), a) + line("b", b.size(), b) + line("C:c", c.size(), c)},
        {"a name that is not UTF-8",
         line("main", a.size(), a) + line("b\xff", b.size(), b) + line("c", c.size(), c)},
    };
    testing::Sandbox box;
    for (const auto& [name, record] : cases) {
        SCOPED_TRACE(name);
        const auto reading = read_carried_payload(QString::fromStdString(
            testing::write_program(box.path("varnel"), testing::packed_with_record(record))));
        EXPECT_FALSE(reading.payload);
        EXPECT_TRUE(reading.damaged);
    }
    {
        SCOPED_TRACE("no file and an empty record");
        // This is a correct trailer over zero payload bytes and zero record bytes. Carrying no
        // file at all is treated as damage.
        const std::string empty =
            testing::kFixtureImage + make_trailer(testing::kFixtureImage, 0, 0);
        const auto reading = read_carried_payload(
            QString::fromStdString(testing::write_program(box.path("varnel"), empty)));
        EXPECT_FALSE(reading.payload);
        EXPECT_TRUE(reading.damaged);
    }
    // The same form with a true record reads.
    EXPECT_TRUE(read_carried_payload(
                    QString::fromStdString(testing::write_program(
                        box.path("varnel"), testing::packed_with_record(line("main", a.size(), a) +
                                                                        line("b", b.size(), b) +
                                                                        line("c", c.size(), c)))))
                    .payload);
}

// A file that cannot be opened yields no payload and no damaged flag, and does yield error text.
// This keeps an unreadable installer apart from a corrupted one.
TEST(CarriedPayload, AFileThatCannotBeReadIsNotCalledDamaged) {
    testing::Sandbox box;
    const auto reading = read_carried_payload(QString::fromStdString(box.path("missing")));
    EXPECT_FALSE(reading.payload);
    EXPECT_FALSE(reading.damaged);
    EXPECT_FALSE(reading.error.isEmpty());
}

// The installer as built carries the program folder as built, byte for byte, the program
// itself included, each file with its digest.
TEST(CarriedPayload, TheBuiltInstallerCarriesTheProgramFolder) {
    // VARNEL_PROGRAM and QOR_PROGRAM_DIR are supplied by the build. Each carried file is compared
    // byte for byte with the built file at the same relative path.
    const auto reading = read_carried_payload(QStringLiteral(VARNEL_PROGRAM));
    ASSERT_TRUE(reading.payload) << "damaged: " << reading.damaged;
    QStringList carried;
    for (const CarriedFile& file : reading.payload->files) {
        const QString path = QString::fromStdString(file.file.path);
        carried << path;
        QFile built(QDir(QStringLiteral(QOR_PROGRAM_DIR)).filePath(path));
        ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << file.file.path;
        EXPECT_EQ(reading.payload->bytes_of(file), QByteArrayView(built.readAll()))
            << file.file.path;
    }
    QStringList built;
    // Hidden files and subfolders are included, so any built file that is not carried makes the
    // sorted lists differ.
    QDirIterator it(QStringLiteral(QOR_PROGRAM_DIR), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) built << QDir(QStringLiteral(QOR_PROGRAM_DIR)).relativeFilePath(it.next());
    built.sort();
    carried.sort();
    EXPECT_EQ(carried, built);
    EXPECT_TRUE(carried.contains(QStringLiteral("main")));
}

}  // namespace
}  // namespace varnel
