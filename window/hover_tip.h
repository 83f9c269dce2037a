#pragma once

// A hover tip: while the pointer is over a widget, a borderless window with a short text
// stands 10 pixels right of and below the pointer.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

class HoverTip : public QObject {
    Q_OBJECT

  public:
    // Watches `widget` (and is owned by it).
    HoverTip(QWidget* widget, QString text);

    // The pointer entered at `global_pos`: opens the tip at once.
    void show(QPoint global_pos);
    // The pointer left: closes the tip, if one is open.
    void hide();
    // The tip window that is open, or null.
    QLabel* tip() const { return tip_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* widget_;
    QString text_;
    QPointer<QLabel> tip_;
};
