#include "installer/ui/error_reporter.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>
#include <chrono>
#include <future>

namespace varnel {
namespace {

void show_error(QWidget* parent, const std::string& title, const std::string& message) {
    QMessageBox::critical(parent, QString::fromStdString(title), QString::fromStdString(message));
}

}  // namespace

ErrorReporter make_window_error_reporter(std::shared_ptr<PostChannel> channel,
                                         QPointer<QWidget> parent) {
    return [channel, parent](const std::string& title, const std::string& message) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            show_error(parent, title, message);
            return;
        }
        auto closed = std::make_shared<std::promise<void>>();
        std::future<void> done = closed->get_future();
        channel->post([closed, parent, title, message] {
            show_error(parent, title, message);
            closed->set_value();
        });
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            if (channel->is_closed()) throw PostError();
        }
    };
}

}  // namespace varnel
