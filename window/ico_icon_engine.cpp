/*
 * Reads the directory of an .ico file held in memory and keeps the images that can be decoded:
 * those whose byte range lies inside the data and that are PNG, or any kind when Qt's .ico reader
 * is available. Each size request goes through best_entry, which picks the smallest image covering
 * the size or, failing that, the largest. actualSize, pixmap and paint all build on that choice.
 * pixmap decodes an image once through decoded(), which caches the result by entry index, then
 * scales it and lets the application style draw the non-Normal modes.
 */
#include "window/ico_icon_engine.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QtEndian>

namespace {

// Header: reserved word, type word (1 for icons), image count, each 16-bit little-endian.
constexpr qsizetype kHeaderSize = 6;
// Per entry, width and height bytes at 0 and 1, the image's byte length at 8 and its offset at 12.
constexpr qsizetype kEntrySize = 16;

// mid() stops at the data's end, so an image shorter than the eight-byte signature compares
// unequal and counts as not PNG.
bool is_png(const QByteArray& data, quint32 offset) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    return data.mid(offset, signature.size()) == signature;
}

}  // namespace

IcoImagesEngine::IcoImagesEngine(QByteArray ico, bool with_ico_reader) : ico_(std::move(ico)) {
    if (ico_.size() < kHeaderSize) return;
    const auto* bytes = reinterpret_cast<const uchar*>(ico_.constData());
    if (qFromLittleEndian<quint16>(bytes) != 0 || qFromLittleEndian<quint16>(bytes + 2) != 1)
        return;  // not an icon file
    const int count = qFromLittleEndian<quint16>(bytes + 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype at = kHeaderSize + kEntrySize * i;
        // A count larger than the data holds stops at the last whole entry; 22 bytes with a count
        // of 3 yield at most one entry.
        if (at + kEntrySize > ico_.size()) break;
        Entry entry;
        // A stored 0 means 256.
        entry.size =
            QSize(bytes[at] == 0 ? 256 : bytes[at], bytes[at + 1] == 0 ? 256 : bytes[at + 1]);
        entry.length = qFromLittleEndian<quint32>(bytes + at + 8);
        entry.offset = qFromLittleEndian<quint32>(bytes + at + 12);
        // Checked in 64 bits without adding offset and length, so nothing wraps: size 1000, offset
        // 900, length 200 gives 200 > 100, and the entry is skipped.
        if (entry.offset > quint64(ico_.size()) ||
            entry.length > quint64(ico_.size()) - entry.offset)
            continue;
        // The directory position, kept even when earlier entries were skipped, since jumpToImage
        // counts images in file order.
        entry.number = i;
        entry.png = is_png(ico_, entry.offset);
        if (entry.png || with_ico_reader) entries_.append(entry);
    }
}

int IcoImagesEngine::best_entry(const QSize& size) const {
    int best = -1;
    for (int i = 0; i < entries_.size(); ++i) {
        const QSize candidate = entries_[i].size;
        if (best < 0) {
            best = i;
            continue;
        }
        const QSize current = entries_[best].size;
        const bool fits = candidate.width() >= size.width() && candidate.height() >= size.height();
        const bool current_fits =
            current.width() >= size.width() && current.height() >= size.height();
        const qint64 area = qint64(candidate.width()) * candidate.height();
        const qint64 current_area = qint64(current.width()) * current.height();
        // For 32x32 among 16, 48 and 256: 16 is taken first, 48 fits where 16 does not, and 256
        // fits but is larger, so 48 stays. For 512 none fits, so the largest area, 256, wins.
        if (fits ? (!current_fits || area < current_area) : (!current_fits && area > current_area))
            best = i;
    }
    return best;
}

QPixmap IcoImagesEngine::decoded(int index) {
    // A failed decode is cached as a null pixmap too, so it is not retried.
    if (auto it = decoded_.constFind(index); it != decoded_.constEnd()) return *it;
    const Entry& entry = entries_[index];
    QImage image;
    QBuffer buffer;
    // Read by the reader of the named format alone: looking for one among the image plugins
    // would load each of them.
    QImageReader reader(&buffer);
    reader.setAutoDetectImageFormat(false);
    if (entry.png) {
        // In range, since the constructor dropped entries that run past the data.
        buffer.setData(ico_.sliced(entry.offset, entry.length));
        reader.setFormat("png");
        image = reader.read();
    } else {
        // Not PNG: Qt's .ico reader decodes it, as the image of that number in the file.
        buffer.setData(ico_);
        reader.setFormat("ico");
        if (reader.jumpToImage(entry.number)) image = reader.read();
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    decoded_.insert(index, pixmap);
    return pixmap;
}

QSize IcoImagesEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    const int index = best_entry(size);
    if (index < 0) return {};
    const QSize own = entries_[index].size;
    // A larger image is scaled down keeping its proportions; a smaller one keeps its own size and
    // is never enlarged. For example, 256x256 asked at 32x16 gives 16x16.
    return own.width() > size.width() || own.height() > size.height()
               ? own.scaled(size, Qt::KeepAspectRatio)
               : own;
}

QPixmap IcoImagesEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    const int index = best_entry(size);
    if (index < 0) return {};
    QPixmap pixmap = decoded(index);
    const QSize wanted = actualSize(size, mode, state);
    if (!pixmap.isNull() && pixmap.size() != wanted)
        pixmap = pixmap.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The style exists only under a QApplication, not a bare QGuiApplication.
    if (mode != QIcon::Normal && !pixmap.isNull() && qobject_cast<QApplication*>(qApp)) {
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        const QPixmap styled = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        if (!styled.isNull()) pixmap = styled;
    }
    return pixmap;
}

void IcoImagesEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                            QIcon::State state) {
    const QPixmap shown = pixmap(rect.size(), mode, state);
    if (shown.isNull()) return;
    QRect target(QPoint(), shown.size());
    // Centred in `rect` at its own size, so a smaller pixmap leaves an even margin.
    target.moveCenter(rect.center());
    painter->drawPixmap(target, shown);
}

QList<QSize> IcoImagesEngine::availableSizes(QIcon::Mode, QIcon::State) {
    QList<QSize> sizes;
    for (const Entry& entry : entries_)
        if (!sizes.contains(entry.size)) sizes.append(entry.size);
    return sizes;
}

QString IcoImagesEngine::key() const { return QStringLiteral("IcoImagesEngine"); }

QIconEngine* IcoImagesEngine::clone() const { return new IcoImagesEngine(*this); }

bool IcoImagesEngine::isNull() { return entries_.isEmpty(); }
