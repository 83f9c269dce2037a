#pragma once

// A program folder of the test's own holding copies of the stand-in builds, so a test can
// remove one of them.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <initializer_list>
#include <string>
#include <vector>

#include "digest/digest.h"
#include "launcher/build_loader.h"

class FakeProgramFolder {
  public:
    explicit FakeProgramFolder(std::initializer_list<const char*> builds = {"analyzer",
                                                                            "lindrel"}) {
        for (const char* build : builds) {
            QFile::copy(build_file_path(QStringLiteral(FAKE_PROGRAM_DIR), build),
                        build_file_path(dir_.path(), build));
        }
    }
    QString path() const { return dir_.path(); }

    // The record of both stand-in builds as built, which a loader checks them against.
    static std::vector<qor::ShippedFile> record() {
        std::vector<qor::ShippedFile> files;
        for (const char* build : {"analyzer", "lindrel"}) {
            QFile file(build_file_path(QStringLiteral(FAKE_PROGRAM_DIR), build));
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            files.push_back({QFileInfo(file.fileName()).fileName().toStdString(),
                             std::uint64_t(bytes.size()),
                             qor::digest_of(bytes.constData(), std::size_t(bytes.size()))});
        }
        return files;
    }
    bool remove(const std::string& build) const {
        return QFile::remove(build_file_path(dir_.path(), build));
    }

  private:
    QTemporaryDir dir_;
};
