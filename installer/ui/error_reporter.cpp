/*
 * Turns a window's error box into an ErrorReporter that may be called from any thread.
 */
#include "installer/ui/error_reporter.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <future>

namespace varnel {
ErrorReporter make_window_error_reporter(std::shared_ptr<PostChannel> channel, ShowErrorBox show) {
    return [channel, show](const std::string& std_title, const std::string& std_message) {
        const QString title = QString::fromStdString(std_title);
        const QString message = QString::fromStdString(std_message);
        // On the GUI thread the box is shown directly: posting and then waiting there would block
        // the very loop that has to run the post.
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            show(title, message);
            return;
        }
        auto closed = std::make_shared<std::promise<void>>();
        std::future<void> done = closed->get_future();
        channel->post([closed, show, title, message] {
            show(title, message);
            closed->set_value();
        });
        // The wait polls every 50 ms instead of blocking for good, so a channel closed before the
        // posted box runs ends in PostError rather than a hang.
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            if (channel->is_closed()) throw PostError();
        }
    };
}

}  // namespace varnel
