#pragma once

#include "engine/core/MainThreadQueue.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdNotifier.h"

namespace platform::ads {

// An honest ad network with no inventory: it starts, but every interstitial load reports no fill, a
// rewarded video is never available and every show reports that there is nothing to show. The game's
// advert paths all run against it and end in their "no advert" branches.
class NoFillAdNetwork : public AdNetwork {
public:
    static constexpr const char* kMissingAppKey = "the ad network needs an application key";
    static constexpr const char* kNotInitialized = "the ad network has not been started";
    static constexpr const char* kNoFill = "no interstitial: this network has no adverts";
    static constexpr const char* kNoInterstitial = "no interstitial is loaded";
    static constexpr const char* kNoRewardedVideo = "no rewarded video is available";

    explicit NoFillAdNetwork(engine::MainThreadQueue& queue) : notifier_(queue) {}

    void SetListener(AdListener* listener) override { notifier_.SetListener(listener); }
    void Init(const std::string& appKey) override;

    void LoadInterstitial() override;
    bool IsInterstitialReady() const override { return false; }
    void ShowInterstitial(const std::string& placementName) override;

    bool IsRewardedVideoAvailable() const override { return false; }
    void ShowRewardedVideo(const std::string& placementName) override;

private:
    AdNotifier notifier_;
    bool initialized_ = false;
};

}  // namespace platform::ads
