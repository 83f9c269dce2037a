#include "installer/ui/payload_extraction.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QResource>

namespace varnel {
namespace {

const QString kResourceRoot = QStringLiteral(":/payload");

// Writes the file; on failure puts the system's description into `error`. Unbuffered, and
// the rest of a short write is written again: a full device then fails a write of its own,
// whose error names the reason (a partly written buffer would only say "Unknown error").
bool write_file(const QString& path, const QByteArray& bytes, QString& error) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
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
    if (out.error() != QFileDevice::NoError ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::ExeOther)) {
        error = out.errorString();
        return false;
    }
    return true;
}

}  // namespace

PayloadExtraction::PayloadExtraction(const unsigned char* rcc_data, std::size_t size)
    : data_(rcc_data) {
    if (!rcc_data || size == 0) {
        error_ = QStringLiteral("The installer carries no program files.");
        return;
    }
    registered_ = QResource::registerResource(rcc_data);
    if (!registered_) {
        error_ = QStringLiteral("The installer's program files are damaged.");
        return;
    }
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/varnel-XXXXXX"));
    if (!dir_->isValid()) {
        error_ = dir_->errorString();
        return;
    }
    const QDir target(dir_->path());
    ok_ = true;
    QDirIterator it(kResourceRoot, QDir::Files, QDirIterator::Subdirectories);
    while (ok_ && it.hasNext()) {
        const QString source = it.next();
        const QString rel = source.mid(kResourceRoot.size() + 1);
        const QString dest = target.filePath(rel);
        QResource resource(source);
        if (!target.mkpath(QFileInfo(dest).path())) {
            error_ = QStringLiteral("Could not create the folder ") + QFileInfo(dest).path();
            ok_ = false;
        } else if (!write_file(dest, resource.uncompressedData(), error_)) {
            ok_ = false;
        }
    }
    if (!ok_) remove();
}

PayloadExtraction::~PayloadExtraction() {
    remove();
    if (registered_) QResource::unregisterResource(data_);
}

QString PayloadExtraction::path() const {
    return dir_ && dir_->isValid() ? dir_->path() : QString();
}

void PayloadExtraction::remove() {
    if (dir_) dir_->remove();
}

}  // namespace varnel
