#include "installer/ui/payload_extraction.h"

#include <QDir>
#include <QFile>

#include "installer/sysops/path_join.h"
#include "installer/sysops/platform.h"

namespace varnel {
namespace {

constexpr QFileDevice::Permissions kExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// Writes a new file (the extraction folder is new and private: nothing stands there); on
// failure puts the system's description into `error`. Unbuffered, and the rest of a short
// write is written again: a full device then fails a write of its own, whose error names the
// reason (a partly written buffer would only say "Unknown error").
bool write_file(const QString& path, QByteArrayView bytes, QString& error) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        error = out.errorString();
        return false;
    }
    const char* rest = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const qint64 written = out.write(rest, left);
        if (written <= 0) {
            error = out.errorString();
            return false;
        }
        rest += written;
        left -= written;
    }
    out.close();
    if (out.error() != QFileDevice::NoError || !out.setPermissions(kExecutable)) {
        error = out.errorString();
        return false;
    }
    return true;
}

// Whether the file at `path` now holds exactly what the record says.
bool reads_back_as(const QString& path, const qor::ShippedFile& recorded) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = in.readAll();
    return in.error() == QFileDevice::NoError &&
           static_cast<std::uint64_t>(bytes.size()) == recorded.size &&
           qor::digest_of(bytes.constData(), static_cast<std::size_t>(bytes.size())) ==
               recorded.digest;
}

}  // namespace

QString temporary_folder() {
#ifdef Q_OS_UNIX
    // Qt's own answer canonicalises the folder, and a missing one becomes "".
    const QString named = qEnvironmentVariable("TMPDIR");
    return named.isEmpty() ? QStringLiteral("/tmp") : named;
#else
    return QDir::tempPath();
#endif
}

PayloadExtraction::PayloadExtraction(const CarriedPayload& payload, const QString& folder_name,
                                     const std::function<void(const QString&)>& on_folder_made)
    : temporary_folder_(varnel::temporary_folder()) {
    unpack(payload, folder_name, on_folder_made);
    if (!ok()) remove();
}

void PayloadExtraction::unpack(const CarriedPayload& payload, const QString& folder_name,
                               const std::function<void(const QString&)>& on_folder_made) {
    failure_ = Failure::temporary_folder;
    dir_ = std::make_unique<UnpackFolder>(QFile::encodeName(temporary_folder_).toStdString());
    if (dir_->path().empty()) {
        error_ = QString::fromLocal8Bit(dir_->error());
        return;
    }
    if (on_folder_made) on_folder_made(path());
    // Paths are joined as text below the extraction folder, never through QDir or QFileInfo,
    // which take a name beginning with ':' for one of Qt's resources and an absolute one in
    // place of the folder. Each recorded path is checked again here, where it is used.
    Platform& system = platform();
    const std::string target = join_path(system, dir_->path(), folder_name.toStdString());
    for (const CarriedFile& carried : payload.files) {
        if (!qor::is_safe_relative_path(carried.file.path)) {
            failure_ = Failure::damaged;
            return;
        }
        const std::string dest_path = join_path(system, target, carried.file.path);
        const std::string folder = parent_folder(system, dest_path);
        std::string unused_reason;
        if (!system.create_directories(folder, unused_reason)) {
            error_ =
                QStringLiteral("Could not create the folder ") + QString::fromStdString(folder);
            return;
        }
        const QString dest = QString::fromStdString(dest_path);
        if (!write_file(dest, payload.bytes_of(carried), error_)) return;
        if (!reads_back_as(dest, carried.file)) {
            failure_ = Failure::damaged;
            return;
        }
    }
    failure_ = Failure::none;
}

PayloadExtraction::~PayloadExtraction() { remove(); }

QString PayloadExtraction::path() const {
    return dir_ ? QFile::decodeName(dir_->path().c_str()) : QString();
}

void PayloadExtraction::remove() {
    if (dir_) dir_->remove();
}

}  // namespace varnel
