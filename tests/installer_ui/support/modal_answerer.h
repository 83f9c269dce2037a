// Answers the modal message boxes that the installer window shows while a test drives it:
// records each box's title and text and presses the button the test asked for.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

namespace varnel::testing {

struct SeenBox {
    QString title;
    QString text;
};

class ModalAnswerer {
  public:
    // `answer` picks the button for a box (default: the box's default or Yes/OK).
    explicit ModalAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok) : answer_(answer) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    void set_answer(QMessageBox::StandardButton answer) { answer_ = answer; }
    // Called with each box before it is answered (on the GUI thread).
    std::function<void(QMessageBox&)> on_box;
    // Boxes for which this answers true are recorded but left open (a user who does not
    // answer).
    std::function<bool(const QMessageBox&)> leave_open;

    const std::vector<SeenBox>& boxes() const { return boxes_; }

  private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->property("answered").toBool()) return;
        if (leave_open && leave_open(*box)) {
            if (!box->property("seen").toBool())
                boxes_.push_back({box->windowTitle(), box->text()});
            box->setProperty("seen", true);
            return;
        }
        box->setProperty("answered", true);
        boxes_.push_back({box->windowTitle(), box->text()});
        if (on_box) on_box(*box);
        QAbstractButton* button = box->button(answer_);
        if (!button) button = box->button(QMessageBox::Ok);
        if (!button) button = box->button(QMessageBox::Yes);
        if (button) button->click();
    }

    QTimer timer_;
    QMessageBox::StandardButton answer_;
    std::vector<SeenBox> boxes_;
};

}  // namespace varnel::testing
