/*
 * Runs notifications on the main thread for whichever listener is set by then.
 */
#include "platform/ads/AdNotifier.h"

namespace platform::ads {

AdNotifier::AdNotifier(engine::MainThreadQueue& queue)
    : queue_(queue), listener_(std::make_shared<AdListener*>(nullptr)) {}

void AdNotifier::Post(std::function<void(AdListener&)> notify) {
    // Held weakly, so a notifier destroyed meanwhile drops the notification.
    queue_.Post([listener = std::weak_ptr<AdListener*>(listener_), notify = std::move(notify)] {
        auto current = listener.lock();
        if (current && *current) notify(**current);
    });
}

}  // namespace platform::ads
