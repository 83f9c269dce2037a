#include "installer/ui/payload_format.h"

#include <stdexcept>

namespace varnel {
namespace {

void put_u64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

std::uint64_t get_u64(std::string_view bytes) {
    std::uint64_t value = 0;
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

qor::Digest digest_over(std::string_view payload_and_record, std::uint64_t payload_size) {
    qor::DigestBuilder builder;
    builder.add(payload_and_record);
    builder.add(sizes_field(payload_size, payload_and_record.size() - payload_size));
    return builder.finish();
}

}  // namespace

std::string make_trailer(std::string_view payload_and_record, std::uint64_t payload_size) {
    if (payload_size > payload_and_record.size())
        throw std::invalid_argument("payload larger than payload and record");
    std::string trailer(kPayloadMagic);
    trailer += sizes_field(payload_size, payload_and_record.size() - payload_size);
    const qor::Digest digest = digest_over(payload_and_record, payload_size);
    trailer.append(reinterpret_cast<const char*>(digest.bytes.data()), digest.bytes.size());
    return trailer;
}

std::optional<PayloadSpan> locate_payload(std::string_view trailer, std::uint64_t file_size) {
    if (trailer.size() != kTrailerSize || file_size < kTrailerSize ||
        trailer.substr(0, kPayloadMagic.size()) != kPayloadMagic) {
        return std::nullopt;
    }
    PayloadSpan span;
    span.payload_size = get_u64(trailer.substr(8, 8));
    span.record_size = get_u64(trailer.substr(16, 8));
    const std::uint64_t room = file_size - kTrailerSize;
    // Each size on its own first, so that their sum cannot overflow.
    if (span.payload_size > room || span.record_size > room - span.payload_size)
        return std::nullopt;
    span.offset = room - span.payload_size - span.record_size;
    const std::string_view digest = trailer.substr(24, 16);
    for (std::size_t i = 0; i < span.digest.bytes.size(); ++i)
        span.digest.bytes[i] = static_cast<unsigned char>(digest[i]);
    return span;
}

bool payload_digest_matches(std::string_view payload_and_record, const PayloadSpan& span) {
    return payload_and_record.size() == span.size() &&
           digest_over(payload_and_record, span.payload_size) == span.digest;
}

std::optional<std::vector<CarriedFile>> read_record(std::string_view payload_and_record,
                                                    const PayloadSpan& span) {
    if (payload_and_record.size() != span.size()) return std::nullopt;
    const auto files = qor::parse_manifest(payload_and_record.substr(span.payload_size));
    if (!files) return std::nullopt;
    std::vector<CarriedFile> carried;
    std::uint64_t offset = 0;
    for (const qor::ShippedFile& file : *files) {
        if (file.size > span.payload_size - offset) return std::nullopt;
        carried.push_back({file, offset});
        offset += file.size;
    }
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
    const std::uint64_t payload_size = carried.size();
    carried += qor::format_manifest(record);
    if (!qor::parse_manifest(carried.substr(payload_size)))
        throw std::invalid_argument("the files cannot be recorded (a path unsafe or twice)");
    image += carried;
    image += make_trailer(carried, payload_size);
    return image;
}

}  // namespace varnel
