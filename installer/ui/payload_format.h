// The form in which the installer program carries the program folder: after its own program
// image, so that an interrupted download or a changed byte hits data the installer checks
// rather than its own code.
//
//   [program image][file 1]...[file n][record][trailer]
//
// The files are stored whole and uncompressed, one after the other in the order of the
// record, which is the qor manifest text of them (digest, size and path a line). The trailer
// is the last kTrailerSize bytes of the file:
//
//   magic (8 bytes) | payload size (8, little-endian) | record size (8, little-endian) |
//   digest (16) of every byte before the trailer (the program image, the files and the
//   record), then of the two sizes as they stand in the trailer
//
// The digest covers the installer's own code too: a changed byte anywhere is told before a
// window is shown, where it could otherwise crash the installer halfway. Nothing carried is
// read as a structure before that digest has matched. Free of Qt: the
// build's packing tool writes the same form that the installer reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "digest/digest.h"

namespace varnel {

inline constexpr std::string_view kPayloadMagic{"QORPAYL1", 8};
inline constexpr std::size_t kTrailerSize = 8 + 8 + 8 + 16;

// Where the carried data lies in the file, as the trailer says.
struct PayloadSpan {
    std::uint64_t offset = 0;  // of the first file
    std::uint64_t payload_size = 0;
    std::uint64_t record_size = 0;
    qor::Digest digest;

    std::uint64_t size() const { return payload_size + record_size; }
};

// The trailer for `before_trailer` (program image, payload and record) whose last
// `payload_size` + `record_size` bytes are the payload and the record.
std::string make_trailer(std::string_view before_trailer, std::uint64_t payload_size,
                         std::uint64_t record_size);

// The span the last kTrailerSize bytes of a file of `file_size` bytes describe; nullopt when
// they are not our trailer or name sizes that do not fit in the file before it.
std::optional<PayloadSpan> locate_payload(std::string_view trailer, std::uint64_t file_size);

// Whether the bytes before the trailer, all of them given to `before_trailer` in order, have
// the digest the trailer gives. Adds the trailer's sizes to the builder.
bool file_digest_matches(qor::DigestBuilder& before_trailer, const PayloadSpan& span);

// A carried file: its record line and where its bytes lie in the payload.
struct CarriedFile {
    qor::ShippedFile file;
    std::uint64_t offset = 0;  // from the start of the payload
};

// The record of a payload whose digest has matched, read strictly: every line well formed,
// every path a plain relative one, no path twice, and the files' sizes adding up to exactly
// the payload. nullopt otherwise.
std::optional<std::vector<CarriedFile>> read_record(std::string_view payload_and_record,
                                                    const PayloadSpan& span);

// `image` followed by `files` (read from `contents`, in the same order), their record and the
// trailer: what the build appends to the installer program.
std::string append_payload(std::string image, const std::vector<std::string>& paths,
                           const std::vector<std::string>& contents);

}  // namespace varnel
