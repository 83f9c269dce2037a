#pragma once

// Points the temporary folder (TMPDIR) at a folder of the test's own and restores it after.

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

class ScopedTempFolder {
  public:
    ScopedTempFolder() : had_old_(qEnvironmentVariableIsSet("TMPDIR")), old_(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", dir_.path().toLocal8Bit());
    }
    ~ScopedTempFolder() {
        if (had_old_) {
            qputenv("TMPDIR", old_);
        } else {
            qunsetenv("TMPDIR");
        }
    }
    QString path() const { return dir_.path(); }
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

  private:
    bool had_old_;
    QByteArray old_;
    QTemporaryDir dir_;
};
