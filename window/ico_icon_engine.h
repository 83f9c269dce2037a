#pragma once

// An icon over the images of an .ico file held in memory. Its sizes come from the file's
// directory; an image is decoded only when a pixmap of about its size is first asked for, so
// a window that needs two sizes does not pay for seven.

#include <QByteArray>
#include <QHash>
#include <QIconEngine>
#include <QList>
#include <QPixmap>
#include <QSize>

class IcoImagesEngine : public QIconEngine {
  public:
    struct Entry {
        QSize size;
        quint32 offset = 0;
        quint32 length = 0;
        int number = 0;  // its place in the file, for Qt's .ico reader
        bool png = false;
    };

    // The images of `ico` that can be decoded: its PNG images, and with `with_ico_reader` also
    // the others (through Qt's .ico reader). No images for data that is no .ico file.
    IcoImagesEngine(QByteArray ico, bool with_ico_reader);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;
    bool isNull() override;

    // How many of the file's images have been decoded so far.
    int decoded_count() const { return static_cast<int>(decoded_.size()); }

  private:
    // The smallest image at least as large as `size`, else the largest; -1 when there is none.
    int best_entry(const QSize& size) const;
    QPixmap decoded(int index);

    QByteArray ico_;
    QList<Entry> entries_;
    QHash<int, QPixmap> decoded_;
};
