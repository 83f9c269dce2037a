// The payload the running installer program carries after its own image (payload_format.h),
// read from the program's own file and checked before anything of it is used.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "installer/ui/payload_format.h"

namespace varnel {

// A payload whose digest matched and whose record reads: the bytes of the files and the
// record, and each file with its place among them.
struct CarriedPayload {
    QByteArray data;
    std::vector<CarriedFile> files;

    // The bytes of `file`, inside `data`.
    QByteArrayView bytes_of(const CarriedFile& file) const;
    // The record: path, size and digest of every carried file.
    std::vector<qor::ShippedFile> record() const;
};

struct PayloadReading {
    std::optional<CarriedPayload> payload;
    // When there is no payload: true when the file was read and what it carries is damaged
    // (cut, changed or extended), false when it could not be read at all (see error).
    bool damaged = false;
    QString error;
};

// The process's own program file is opened as /proc/self/exe: the file that runs, whatever
// now stands at its name.
inline constexpr const char* kOwnProgramFile = "/proc/self/exe";

// Reads the payload at the end of `program_file`: the trailer first, then every byte before
// it (program image, payload, record), whose digest must match before the record is read.
PayloadReading read_carried_payload(
    const QString& program_file = QString::fromLatin1(kOwnProgramFile));

}  // namespace varnel
