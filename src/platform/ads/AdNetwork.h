#pragma once

#include <string>

#include "platform/ads/AdListener.h"

namespace platform::ads {

// The ad network's client as the advert controller uses it. An advert is ready once the network holds
// everything it needs to play it at once; nothing is shown or rewarded without one. Every answer is a
// notification to the listener, posted through the engine's main-thread queue, so it arrives after the
// call that asked has returned. A notification due after SetListener(nullptr), or after the network is
// gone, is dropped.
class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    // The listener is not owned; it must outlive the network or be replaced before it goes.
    virtual void SetListener(AdListener* listener) = 0;

    // Starts the network with the application's key. A second call with the same key changes nothing
    // but still answers.
    virtual void Init(const std::string& appKey) = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial(const std::string& placementName) = 0;

    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo(const std::string& placementName) = 0;
};

}  // namespace platform::ads
