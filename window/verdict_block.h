#pragma once

// The verdict block: a full-width coloured block whose text is centred and wrapped at
// 400 pixels, with 12 pixels above and below the text.

#include <QString>
#include <QWidget>
#include <string_view>

class VerdictBlock : public QWidget {
    Q_OBJECT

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

    QString text_;
};
