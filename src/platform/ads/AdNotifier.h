#pragma once

#include <functional>
#include <memory>

#include "engine/core/MainThreadQueue.h"
#include "platform/ads/AdListener.h"

namespace platform::ads {

// Delivers an ad network's notifications through the main-thread queue to whichever listener is set
// when they arrive, so a notification never runs inside the call that caused it, a listener taken away
// gets nothing more, and one still queued when the network is destroyed is dropped.
class AdNotifier {
public:
    explicit AdNotifier(engine::MainThreadQueue& queue);

    void SetListener(AdListener* listener) { *listener_ = listener; }
    void Post(std::function<void(AdListener&)> notify);

private:
    engine::MainThreadQueue& queue_;
    std::shared_ptr<AdListener*> listener_;
};

}  // namespace platform::ads
