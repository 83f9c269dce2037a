#include "window/app_icon.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QTemporaryFile>
#include <QWidget>

#include "app_icon/icon_data.h"
#include "window/ico_icon_engine.h"

namespace {

// The icon file this build has written, or empty. Each loaded language build has its own copy
// (the libraries keep their symbols to themselves), so each writes its own file.
QString _app_icon_temp_path;

// The icon read from that file, kept so that later windows of this build share its decoded
// images. Allocated once and never freed: it lives as long as the build.
struct LoadedIcon {
    QString path;
    QIcon icon;
    bool application_default = false;
};
LoadedIcon& loaded_icon() {
    static auto* loaded = new LoadedIcon;
    return *loaded;
}

// The icon of the file at `path`, its images decoded only when a size is asked for. With Qt's
// .ico reader it is the file as it stands; without one, its PNG images, which then also become
// the application's default icon so that later windows carry it as well.
LoadedIcon read_icon(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    // Asked of the .ico image plugin alone: the list of every supported format would load
    // each image plugin there is, at every start.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "ico");
    reader.setAutoDetectImageFormat(false);
    const bool ico_reader = reader.canRead();
    return {path, QIcon(new IcoImagesEngine(std::move(bytes), ico_reader)), !ico_reader};
}

}  // namespace

QString get_app_icon_path() {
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
        const QString path = get_app_icon_path();
        if (path.isEmpty()) return;

        LoadedIcon& loaded = loaded_icon();
        if (loaded.path != path) loaded = read_icon(path);
        if (loaded.icon.availableSizes().isEmpty()) return;
        window->setWindowIcon(loaded.icon);
        if (loaded.application_default) QApplication::setWindowIcon(loaded.icon);
    } catch (...) {
        // The window keeps the system's default icon.
    }
}
