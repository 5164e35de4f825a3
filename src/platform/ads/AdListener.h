#pragma once

#include "platform/ads/AdTypes.h"

namespace platform::ads {

// What an ad network tells the game, always on the main thread and never from inside the call that
// caused it. A listener overrides the notifications it cares about; the others do nothing.
class AdListener {
public:
    virtual ~AdListener() = default;

    // Answer to Init: exactly one of these per call.
    virtual void OnInitializationCompleted() {}
    virtual void OnInitializationFailed(const AdError&) {}

    // Answer to LoadInterstitial: exactly one of ready or load failed per call.
    virtual void OnInterstitialAdReady() {}
    virtual void OnInterstitialAdLoadFailed(const AdError&) {}
    // A show of an interstitial: opened, show succeeded, clicked (if it was), closed; or show failed.
    virtual void OnInterstitialAdOpened() {}
    virtual void OnInterstitialAdShowSucceeded() {}
    virtual void OnInterstitialAdShowFailed(const AdError&) {}
    virtual void OnInterstitialAdClicked() {}
    virtual void OnInterstitialAdClosed() {}

    // Rewarded video. Availability changes whenever the network gains or loses a playable video. A show:
    // opened, started, ended, rewarded (watched to the end), clicked (if it was), closed; or show failed.
    virtual void OnRewardedVideoAvailabilityChanged(bool) {}
    virtual void OnRewardedVideoAdOpened() {}
    virtual void OnRewardedVideoAdStarted() {}
    virtual void OnRewardedVideoAdEnded() {}
    virtual void OnRewardedVideoAdRewarded(const Placement&) {}
    virtual void OnRewardedVideoAdShowFailed(const AdError&) {}
    virtual void OnRewardedVideoAdClicked(const Placement&) {}
    virtual void OnRewardedVideoAdClosed() {}
};

}  // namespace platform::ads
