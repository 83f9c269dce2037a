#include "installer/ui/carried_payload.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <string_view>

namespace varnel {
namespace {

// The program image is read in pieces of this size: only the digest of it is kept.
constexpr std::uint64_t kImagePiece = 1 << 20;

std::string_view view_of(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

PayloadReading damaged() {
    PayloadReading reading;
    reading.damaged = true;
    return reading;
}

PayloadReading unreadable(const QFile& file) {
    PayloadReading reading;
    reading.error = file.errorString();
    return reading;
}

}  // namespace

QByteArrayView CarriedPayload::bytes_of(const CarriedFile& file) const {
    return QByteArrayView(data).sliced(static_cast<qsizetype>(file.offset),
                                       static_cast<qsizetype>(file.file.size));
}

std::vector<qor::ShippedFile> CarriedPayload::record() const {
    std::vector<qor::ShippedFile> record;
    for (const CarriedFile& file : files) record.push_back(file.file);
    return record;
}

PayloadReading read_carried_payload(const QString& program_file) {
    QFile file(program_file);
    if (!file.open(QIODevice::ReadOnly)) return unreadable(file);
    const qint64 size = file.size();
    if (size < qint64(kTrailerSize)) return damaged();
    if (!file.seek(size - qint64(kTrailerSize))) return unreadable(file);
    const QByteArray trailer = file.read(qint64(kTrailerSize));
    const auto span = locate_payload(view_of(trailer), static_cast<std::uint64_t>(size));
    if (!span) return damaged();

    // Every byte before the trailer is digested: the program image in pieces, then the
    // payload and the record, kept since they are used once the digest has matched. The span
    // lies inside the file, which is the size of a program: it fits in memory.
    if (!file.seek(0)) return unreadable(file);
    qor::DigestBuilder digest;
    QByteArray piece;
    for (std::uint64_t left = span->offset; left > 0;) {
        piece = file.read(qint64(std::min<std::uint64_t>(left, kImagePiece)));
        if (piece.isEmpty())
            return file.error() != QFileDevice::NoError ? unreadable(file) : damaged();
        digest.add(piece.constData(), std::size_t(piece.size()));
        left -= std::uint64_t(piece.size());
    }
    CarriedPayload payload;
    payload.data = file.read(qint64(span->size()));
    if (file.error() != QFileDevice::NoError) return unreadable(file);
    if (std::uint64_t(payload.data.size()) != span->size()) return damaged();  // cut meanwhile
    digest.add(payload.data.constData(), std::size_t(payload.data.size()));
    if (!file_digest_matches(digest, *span)) return damaged();

    auto files = read_record(view_of(payload.data), *span);
    if (!files) return damaged();
    payload.files = std::move(*files);
    PayloadReading reading;
    reading.payload = std::move(payload);
    return reading;
}

}  // namespace varnel
