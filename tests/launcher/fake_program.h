#pragma once

// A program folder of the test's own holding copies of the stand-in builds, so a test can
// remove one of them.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <initializer_list>
#include <string>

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
    bool remove(const std::string& build) const {
        return QFile::remove(build_file_path(dir_.path(), build));
    }

  private:
    QTemporaryDir dir_;
};
