#include "window/app_icon.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTemporaryFile>
#include <QWidget>
#include <QtEndian>

#include "window/icon_data.h"

namespace {

// The icon file this build has written, or empty. Each loaded language build has its own copy
// (the libraries keep their symbols to themselves), so each writes its own file.
QString _app_icon_temp_path;

// The icon read from that file, kept so that later windows of this build do not decode the
// file's images again. Allocated once and never freed: it lives as long as the build.
struct LoadedIcon {
    QString path;
    QIcon icon;
};
LoadedIcon& loaded_icon() {
    static auto* loaded = new LoadedIcon;
    return *loaded;
}

// The images of an .ico file whose entries are PNG data, read without the icon image plugin.
QIcon icon_from_png_entries(const QByteArray& ico) {
    QIcon icon;
    if (ico.size() < 6) return icon;
    const auto* bytes = reinterpret_cast<const uchar*>(ico.constData());
    const int count = qFromLittleEndian<quint16>(bytes + 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 16 * qsizetype(i);
        if (entry + 16 > ico.size()) break;
        const quint32 length = qFromLittleEndian<quint32>(bytes + entry + 8);
        const quint32 offset = qFromLittleEndian<quint32>(bytes + entry + 12);
        if (offset > quint64(ico.size()) || length > quint64(ico.size()) - offset) continue;
        const QImage image = QImage::fromData(ico.mid(offset, length), "PNG");
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace

QString _get_app_icon_path() {
    if (!_app_icon_temp_path.isEmpty() && QFileInfo::exists(_app_icon_temp_path)) {
        return _app_icon_temp_path;
    }
    // Every failure below leaves the recorded path as it was; a later call tries again.
    try {
        auto decoded = QByteArray::fromBase64Encoding(QByteArray(APP_ICON_B64),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty()) return {};
        // A temporary folder that is missing comes back as an empty path, which would put the
        // file into the root folder: no folder, no file.
        const QString folder = QDir::tempPath();
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
        // Created new and exclusively under a unique name; kept after the program ends.
        QTemporaryFile file(QDir(folder).filePath(QStringLiteral("kivoanalyzer_XXXXXX.ico")));
        file.setAutoRemove(false);
        if (!file.open()) return {};
        const bool written = file.write(decoded.decoded) == decoded.decoded.size() && file.flush();
        const QString path = file.fileName();
        file.close();
        if (!written || file.error() != QFileDevice::NoError) return {};
        _app_icon_temp_path = path;
        return path;
    } catch (...) {
        return {};
    }
}

void apply_app_icon(QWidget* window) {
    if (window == nullptr) return;
    try {
        const QString path = _get_app_icon_path();
        if (path.isEmpty()) return;

        // The usual way: the .ico file as it stands, every size of it.
        LoadedIcon& loaded = loaded_icon();
        if (loaded.path != path) loaded = {path, QIcon(path)};
        if (!loaded.icon.availableSizes().isEmpty()) {
            window->setWindowIcon(loaded.icon);
            return;
        }

        // Without an .ico reader: take the PNG images out of the file ourselves and make them
        // the application's default icon too, so that later windows carry it as well.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return;
        const QIcon images = icon_from_png_entries(file.readAll());
        if (images.availableSizes().isEmpty()) return;
        window->setWindowIcon(images);
        QApplication::setWindowIcon(images);
    } catch (...) {
        // The window keeps the system's default icon.
    }
}
