/*
 * Writes and reads the trailer form from payload_format.h. make_trailer and append_payload build a
 * packed image, and locate_payload, file_digest_matches and read_record take one apart again in
 * that order. The digest is finished by a single helper for both directions: it adds the two sizes
 * after the bytes before the trailer, so packer and reader hash the same sequence. read_record
 * never checks the digest itself, so callers match it first.
 */
#include "installer/ui/payload_format.h"

#include <stdexcept>

namespace varnel {
namespace {

void put_u64(std::string& out, std::uint64_t value) {
    // Little-endian: byte i holds bits 8i to 8i+7, so 0x0102 is written as 02 01 followed by six
    // zero bytes.
    for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

std::uint64_t get_u64(std::string_view bytes) {
    std::uint64_t value = 0;
    // Reads from the last byte down, so byte 0 ends lowest; the caller passes exactly 8 bytes.
    for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

// The sizes as the trailer holds them: covered by the digest too, so that a changed size is
// told even where it would move no byte from the payload into the record.
std::string sizes_field(std::uint64_t payload_size, std::uint64_t record_size) {
    std::string sizes;
    put_u64(sizes, payload_size);
    put_u64(sizes, record_size);
    return sizes;
}

qor::Digest finish_digest(qor::DigestBuilder& before_trailer, std::uint64_t payload_size,
                          std::uint64_t record_size) {
    before_trailer.add(sizes_field(payload_size, record_size));
    return before_trailer.finish();
}

}  // namespace

std::string make_trailer(std::string_view before_trailer, std::uint64_t payload_size,
                         std::uint64_t record_size) {
    // Each size is checked on its own so the sum cannot overflow; sizes larger than the bytes
    // given throw instead of producing a trailer.
    if (payload_size > before_trailer.size() ||
        record_size > before_trailer.size() - payload_size) {
        throw std::invalid_argument("payload and record larger than the file");
    }
    std::string trailer(kPayloadMagic);
    trailer += sizes_field(payload_size, record_size);
    qor::DigestBuilder builder;
    builder.add(before_trailer);
    const qor::Digest digest = finish_digest(builder, payload_size, record_size);
    trailer.append(reinterpret_cast<const char*>(digest.bytes.data()), digest.bytes.size());
    return trailer;
}

std::optional<PayloadSpan> locate_payload(std::string_view trailer, std::uint64_t file_size) {
    if (trailer.size() != kTrailerSize || file_size < kTrailerSize ||
        trailer.substr(0, kPayloadMagic.size()) != kPayloadMagic) {
        return std::nullopt;
    }
    PayloadSpan span;
    // Offsets 8, 16 and 24 follow the layout: magic, payload size, record size, then the 16-byte
    // digest.
    span.payload_size = get_u64(trailer.substr(8, 8));
    span.record_size = get_u64(trailer.substr(16, 8));
    const std::uint64_t room = file_size - kTrailerSize;
    // Each size on its own first, so that their sum cannot overflow.
    if (span.payload_size > room || span.record_size > room - span.payload_size)
        return std::nullopt;
    // The payload and record end where the trailer begins: a 1000-byte file with payload 300 and
    // record 60 has room 960, so offset 600.
    span.offset = room - span.payload_size - span.record_size;
    const std::string_view digest = trailer.substr(24, 16);
    for (std::size_t i = 0; i < span.digest.bytes.size(); ++i)
        span.digest.bytes[i] = static_cast<unsigned char>(digest[i]);
    return span;
}

bool file_digest_matches(qor::DigestBuilder& before_trailer, const PayloadSpan& span) {
    return finish_digest(before_trailer, span.payload_size, span.record_size) == span.digest;
}

std::optional<std::vector<CarriedFile>> read_record(std::string_view payload_and_record,
                                                    const PayloadSpan& span) {
    // The view must hold exactly the payload followed by the record, and the record starts
    // payload_size bytes in.
    if (payload_and_record.size() != span.size()) return std::nullopt;
    const auto files = qor::parse_manifest(payload_and_record.substr(span.payload_size));
    if (!files) return std::nullopt;
    std::vector<CarriedFile> carried;
    std::uint64_t offset = 0;
    for (const qor::ShippedFile& file : *files) {
        // Files lie back to back in record order; checking against the remaining payload keeps
        // offset from passing payload_size.
        if (file.size > span.payload_size - offset) return std::nullopt;
        carried.push_back({file, offset});
        offset += file.size;
    }
    // Files that leave payload bytes unclaimed are refused as well.
    if (offset != span.payload_size) return std::nullopt;
    return carried;
}

std::string append_payload(std::string image, const std::vector<std::string>& paths,
                           const std::vector<std::string>& contents) {
    if (paths.size() != contents.size()) throw std::invalid_argument("one content per path");
    std::vector<qor::ShippedFile> record;
    std::string carried;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        record.push_back({paths[i], contents[i].size(), qor::digest_of(contents[i])});
        carried += contents[i];
    }
    const std::string record_text = qor::format_manifest(record);
    // Parsing the text just formatted makes the packer refuse any record that the reader's
    // parse_manifest would refuse.
    if (!qor::parse_manifest(record_text))
        throw std::invalid_argument("the files cannot be recorded (none, a path unsafe or twice)");
    image += carried;
    image += record_text;
    // The trailer digest covers the whole image built so far: program, files and record.
    image += make_trailer(image, carried.size(), record_text.size());
    return image;
}

}  // namespace varnel
