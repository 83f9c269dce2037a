#include "installer/ui/payload_extraction.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QResource>

namespace varnel {
namespace {

const QString kResourceRoot = QStringLiteral(":/payload");

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    if (out.write(bytes) != bytes.size()) return false;
    out.close();
    return out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                              QFileDevice::ExeGroup | QFileDevice::ReadOther |
                              QFileDevice::ExeOther);
}

}  // namespace

PayloadExtraction::PayloadExtraction(const unsigned char* rcc_data, std::size_t size)
    : data_(rcc_data) {
    if (!rcc_data || size == 0) return;
    registered_ = QResource::registerResource(rcc_data);
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/varnel-XXXXXX"));
    if (!dir_->isValid()) return;
    const QDir target(dir_->path());
    ok_ = true;
    QDirIterator it(kResourceRoot, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString rel = source.mid(kResourceRoot.size() + 1);
        const QString dest = target.filePath(rel);
        QResource resource(source);
        if (!target.mkpath(QFileInfo(dest).path()) ||
            !write_file(dest, resource.uncompressedData())) {
            ok_ = false;
        }
    }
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
