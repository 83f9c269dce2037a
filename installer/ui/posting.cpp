#include "installer/ui/posting.h"

#include <QMetaObject>
#include <utility>

namespace varnel {

std::shared_ptr<PostChannel> PostChannel::create(QObject* target) {
    return std::shared_ptr<PostChannel>(new PostChannel(target));
}

PostChannel::PostChannel(QObject* target) : target_(target) {}

void PostChannel::post(std::function<void()> action) {
    // The lock is held while queuing so that close() on the GUI thread cannot slip in
    // between the check and the queuing; a queued action checks again before it runs.
    std::lock_guard lock(mutex_);
    if (closed_ || !target_) throw PostError();
    const bool queued = QMetaObject::invokeMethod(
        target_.data(),
        [self = shared_from_this(), action = std::move(action)] {
            if (!self->is_closed()) action();
        },
        Qt::QueuedConnection);
    if (!queued) throw PostError();
}

void PostChannel::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
}

bool PostChannel::is_closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace varnel
