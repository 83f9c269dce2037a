#include "installer/ui/carried_payload.h"

#include <QFile>
#include <string_view>

namespace varnel {
namespace {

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

    // The span lies inside the file, which is the size of a program: it fits in memory.
    if (!file.seek(qint64(span->offset))) return unreadable(file);
    CarriedPayload payload;
    payload.data = file.read(qint64(span->size()));
    if (file.error() != QFileDevice::NoError) return unreadable(file);
    if (!payload_digest_matches(view_of(payload.data), *span)) return damaged();

    auto files = read_record(view_of(payload.data), *span);
    if (!files) return damaged();
    payload.files = std::move(*files);
    PayloadReading reading;
    reading.payload = std::move(payload);
    return reading;
}

}  // namespace varnel
