/*
 * Checks the application icon from its embedded base64 data through to the windows: the ico layout
 * of that data, the single file get_app_icon_path writes under TMPDIR and reuses, the icon
 * apply_app_icon sets, and IcoImagesEngine, which lists sizes from the ico directory and decodes
 * an image only when it is asked for. Each AppIcon test creates a ScopedTempFolder first so the
 * file lands in a private folder. Since a path from an earlier call is returned again while its
 * file exists, later tests delete that file before testing a failure. The failure tests point
 * TMPDIR at a plain file or a missing folder and expect an empty path, no file anywhere, and
 * success once the folder works again.
 */
#include "window/app_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>

#include "app_icon/icon_data.h"
#include "icon_test_support.h"
#include "texts/about_texts.h"
#include "window/about_window.h"
#include "window/ico_icon_engine.h"

namespace {

QByteArray read_all(const QString& path) {
    QFile file(path);
    // An empty array on failure makes the content comparisons fail instead of reading a file that
    // is not there.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray decoded_icon() { return QByteArray::fromBase64(QByteArray(APP_ICON_B64)); }

TEST(AppIconData, IsBase64OfAnIcoWithSevenSquarePngImages) {
    const QByteArray b64(APP_ICON_B64);
    // Only base64 characters, at most two '=' of padding at the end, and a length that is a
    // multiple of 4.
    EXPECT_TRUE(
        QRegularExpression("^[A-Za-z0-9+/]+={0,2}$").match(QString::fromLatin1(b64)).hasMatch());
    EXPECT_EQ(b64.size() % 4, 0);

    const QByteArray ico = decoded_icon();
    // A 6-byte header plus seven 16-byte directory entries, 118 bytes, must exist before any of
    // the reads below.
    ASSERT_GE(ico.size(), 6 + 7 * 16);
    const auto* bytes = reinterpret_cast<const uchar*>(ico.constData());
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes + 0), 0);  // reserved
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes + 2), 1);  // icon, not cursor
    ASSERT_EQ(qFromLittleEndian<quint16>(bytes + 4), 7);

    const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(sizes[i]);
        // Entry i starts at 6 + 16 * i; the 32 px entry, i = 2, starts at byte 38.
        const uchar* entry = bytes + 6 + 16 * i;
        // A width or height byte holds at most 255, so 0 stands for 256.
        EXPECT_EQ(entry[0] == 0 ? 256 : entry[0], sizes[i]);
        EXPECT_EQ(entry[1] == 0 ? 256 : entry[1], sizes[i]);
        EXPECT_EQ(qFromLittleEndian<quint16>(entry + 6), 32);  // bits per pixel
        // Bytes 8 to 11 hold the image's length and bytes 12 to 15 its offset from the file's
        // start.
        const quint32 length = qFromLittleEndian<quint32>(entry + 8);
        const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
        // Widened to 64 bits so offset plus length cannot wrap around before it is compared with
        // the file size.
        ASSERT_LE(quint64(offset) + length, quint64(ico.size()));
        const QByteArray png = ico.mid(offset, length);
        // The eight-byte PNG signature, so each entry is a PNG image and not a bitmap.
        EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage image = QImage::fromData(png, "PNG");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(sizes[i], sizes[i]));
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_EQ(image.depth(), 32);
    }
}

TEST(AppIcon, WritesOneFileInTheTemporaryFolderAndReusesIt) {
    ScopedTempFolder temp;
    const QString path = get_app_icon_path();
    ASSERT_FALSE(path.isEmpty());
    const QFileInfo info(path);
    EXPECT_EQ(info.absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    EXPECT_TRUE(info.fileName().startsWith("kivoanalyzer_")) << info.fileName().toStdString();
    EXPECT_TRUE(info.fileName().endsWith(".ico")) << info.fileName().toStdString();
    // Longer than prefix and suffix alone, so the name carries something between them.
    EXPECT_GT(info.fileName().size(), QString("kivoanalyzer_.ico").size());
    EXPECT_EQ(read_all(path), decoded_icon());

    // The main window and an About window of the same build take the same file.
    EXPECT_EQ(get_app_icon_path(), path);
    QWidget root;
    apply_app_icon(&root);
    QWidget* about = open_about_window(&root, en_about_texts);
    // After the main window and an About window have both taken the icon, the folder still holds
    // exactly one file.
    EXPECT_EQ(temp.files(), QStringList{info.fileName()});
    EXPECT_FALSE(root.windowIcon().availableSizes().isEmpty());
    EXPECT_FALSE(about->windowIcon().availableSizes().isEmpty());
}

TEST(AppIcon, WindowGetsEveryImageOfTheIcon) {
    ScopedTempFolder temp;
    QWidget window;
    apply_app_icon(&window);
    const QList<QSize> sizes = window.windowIcon().availableSizes();
    for (int s : {16, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
    }
}

// Decodes directory entry index from its offset and length; in this icon's order, index 2 is the
// 32 px image.
QImage png_entry(const QByteArray& ico, int index) {
    const auto* entry = reinterpret_cast<const uchar*>(ico.constData()) + 6 + 16 * index;
    return QImage::fromData(
        ico.mid(qFromLittleEndian<quint32>(entry + 12), qFromLittleEndian<quint32>(entry + 8)),
        "PNG");
}

TEST(IcoImagesEngine, DecodesOnlyTheImagesAskedFor) {
    // The second argument allows falling back on Qt's ico reader; the second test shows a
    // bitmap-only icon is null without it.
    IcoImagesEngine engine(decoded_icon(), true);
    const QList<QSize> sizes = engine.availableSizes(QIcon::Normal, QIcon::Off);
    EXPECT_EQ(sizes.size(), 7);
    // Sizes come from the directory entries alone; no image is decoded to list them.
    EXPECT_EQ(engine.decoded_count(), 0) << "listing the sizes decodes nothing";

    const QPixmap exact = engine.pixmap(QSize(32, 32), QIcon::Normal, QIcon::Off);
    EXPECT_EQ(engine.decoded_count(), 1);
    // Both sides are converted to one format, so only the pixels are compared.
    EXPECT_EQ(exact.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              png_entry(decoded_icon(), 2).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    engine.pixmap(QSize(32, 32), QIcon::Normal, QIcon::Off);
    EXPECT_EQ(engine.decoded_count(), 1) << "a decoded image is kept";

    // Between two sizes the larger image is taken and scaled down; past the largest, the
    // largest is given as it is.
    EXPECT_EQ(engine.pixmap(QSize(20, 20), QIcon::Normal, QIcon::Off).size(), QSize(20, 20));
    EXPECT_EQ(engine.actualSize(QSize(20, 20), QIcon::Normal, QIcon::Off), QSize(20, 20));
    EXPECT_EQ(engine.pixmap(QSize(400, 400), QIcon::Normal, QIcon::Off).size(), QSize(256, 256));
    // Three decodes: 32 earlier, 24 for the 20 px request (the next larger size), and 256 for 400;
    // the actualSize call added none.
    EXPECT_EQ(engine.decoded_count(), 3);
    EXPECT_FALSE(engine.pixmap(QSize(16, 16), QIcon::Disabled, QIcon::Off).isNull());
}

TEST(IcoImagesEngine, TakesOtherImagesOnlyThroughTheIcoReaderAndRefusesOtherData) {
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray bitmap_ico;
    QBuffer buffer(&bitmap_ico);
    buffer.open(QIODevice::WriteOnly);
    // Qt's ico writer stores a bitmap entry, and the assertion below confirms that no PNG bytes
    // appear, so only the ico reader can decode it.
    ASSERT_TRUE(QImageWriter(&buffer, "ico").write(red)) << "Qt's .ico writer is needed";
    ASSERT_FALSE(bitmap_ico.contains("PNG"));

    IcoImagesEngine with_reader(bitmap_ico, true);
    ASSERT_EQ(with_reader.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>{QSize(16, 16)});
    EXPECT_EQ(
        with_reader.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).toImage().pixelColor(8, 8),
        QColor(Qt::red));
    EXPECT_TRUE(IcoImagesEngine(bitmap_ico, false).isNull());

    // Nothing to show, no crash: no data, other data, a directory promising more than the
    // file holds, and images cut off.
    for (const QByteArray& not_an_icon :
         {QByteArray(), QByteArray("GIF89a"), QByteArray("\0\0\1\0\5\0", 6),
          decoded_icon().left(200)}) {
        IcoImagesEngine engine(not_an_icon, true);
        EXPECT_TRUE(engine.isNull());
        EXPECT_TRUE(engine.availableSizes(QIcon::Normal, QIcon::Off).isEmpty());
        EXPECT_TRUE(engine.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).isNull());
    }
}

TEST(AppIcon, WritesANewFileUnderANewNameWhenItsFileHasGone) {
    ScopedTempFolder temp;
    const QString first = get_app_icon_path();
    // Removing the file forces the next call to write a new one.
    ASSERT_TRUE(QFile::remove(first));

    const QString second = get_app_icon_path();
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    EXPECT_EQ(read_all(second), decoded_icon());
    EXPECT_EQ(temp.files(), QStringList{QFileInfo(second).fileName()});
    EXPECT_EQ(get_app_icon_path(), second);  // the new path replaced the old one
}

TEST(AppIcon, UnwritableTemporaryFolderIsSwallowedAndALaterCallTriesAgain) {
    QTemporaryDir elsewhere;
    ScopedTempFolder temp;
    // Without this, the call under the broken TMPDIR could return an earlier path and never try to
    // write.
    QFile::remove(get_app_icon_path());  // whatever an earlier call left must be rewritten

    // A "folder" that is a plain file: nothing can be created in it, not even by root.
    const QString not_a_folder = elsewhere.filePath("plain_file");
    QFile plain(not_a_folder);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // TMPDIR names a plain file, so no file can be created inside it.
    qputenv("TMPDIR", not_a_folder.toLocal8Bit());
    EXPECT_EQ(get_app_icon_path(), QString());

    QWidget root;
    apply_app_icon(&root);  // no message, no icon of its own
    // With no icon file, the window has either no icon or just the application's default one.
    EXPECT_TRUE(root.windowIcon().availableSizes().isEmpty() ||
                root.windowIcon().cacheKey() == QApplication::windowIcon().cacheKey());
    QWidget* about = open_about_window(&root, ru_about_texts);
    EXPECT_TRUE(about->isVisible());

    // A failed call is not remembered: once TMPDIR works again, the next call writes the file.
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    const QString path = get_app_icon_path();
    EXPECT_FALSE(path.isEmpty());
    EXPECT_EQ(temp.files(), QStringList{QFileInfo(path).fileName()});
}

// A temporary folder that is not there: Qt reports the folder as an empty path, and a file made
// "in" it would land in the root folder (or the current one). No file may be written anywhere.
TEST(AppIcon, MissingOrEmptyTemporaryFolderWritesNoFileAnywhere) {
    ScopedTempFolder temp;
    QFile::remove(get_app_icon_path());  // whatever an earlier call left must be rewritten
    const auto icon_files = [](const QString& folder) {
        return QDir(folder).entryList({QStringLiteral("kivoanalyzer_*")}, QDir::Files);
    };
    // The root and current folders may already hold such files, so the lists before and after are
    // compared, not checked for emptiness.
    const QStringList in_root = icon_files(QDir::rootPath());
    const QStringList in_current = icon_files(QDir::currentPath());

    for (const QString& folder : {temp.path() + QStringLiteral("/missing"),
                                  temp.path() + QStringLiteral("/missing/deeper")}) {
        qputenv("TMPDIR", folder.toLocal8Bit());
        EXPECT_EQ(get_app_icon_path(), QString()) << folder.toStdString();
        QWidget root;
        apply_app_icon(&root);
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
    EXPECT_EQ(icon_files(QDir::rootPath()), in_root);
    EXPECT_EQ(icon_files(QDir::currentPath()), in_current);
    EXPECT_TRUE(temp.files().isEmpty());

    // Once the folder is back, the next call writes its file there.
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    const QString path = get_app_icon_path();
    // Compared through canonical paths, since TMPDIR and the returned path may spell the same
    // folder differently through links.
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath(),
              QFileInfo(temp.path()).canonicalFilePath());
}

}  // namespace
