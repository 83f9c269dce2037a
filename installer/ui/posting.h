// Posting: the one way in which code on the installation worker's thread hands work to the
// installer window's event loop. Actions run on the GUI thread, in the order posted, at the
// loop's next turn. Once the window is gone the channel is closed: posting then throws
// PostError at once (it never blocks), and actions still queued are dropped unrun.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace varnel {

class PostError : public std::runtime_error {
  public:
    PostError() : std::runtime_error("the installer window has been closed") {}
};

class PostChannel : public std::enable_shared_from_this<PostChannel> {
  public:
    // `target` lives on the GUI thread; actions run in its thread and die with it.
    static std::shared_ptr<PostChannel> create(QObject* target);

    // Any thread. Queues `action` behind every action posted before it. Throws PostError
    // when the channel is closed or the target is gone.
    void post(std::function<void()> action);

    // GUI thread: no further post is accepted and queued actions will not run.
    void close();
    bool is_closed() const;

  private:
    explicit PostChannel(QObject* target);

    mutable std::mutex mutex_;
    QPointer<QObject> target_;
    bool closed_ = false;
};

}  // namespace varnel
