#pragma once

// The verdict block: a full-width coloured block whose text is centred and wrapped at
// 400 pixels, with 12 pixels above and below the text.

#include <QString>
#include <QWidget>
#include <string_view>

class VerdictBlock : public QWidget {
    Q_OBJECT
    // Read by whatever looks for the texts a window shows (as it reads a label's).
    Q_PROPERTY(QString text READ text)

  public:
    explicit VerdictBlock(QWidget* parent);

    void set_text(const QString& text);
    QString text() const { return text_; }
    void set_colour(std::string_view background);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect text_rect(int width, int height) const;
    int text_height(int width) const;

    QString text_;
    // The layout asks for the same width again and again; the text is laid out once per width.
    mutable int cached_width_ = -1;
    mutable int cached_height_ = 0;
};
