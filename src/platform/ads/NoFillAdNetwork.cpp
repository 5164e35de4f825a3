/*
 * Stands in for an ad network that has no adverts: each load or show request is answered with a
 * failure, posted through the notifier like a real network's answers.
 */
#include "platform/ads/NoFillAdNetwork.h"

namespace platform::ads {

void NoFillAdNetwork::Init(const std::string& appKey) {
    if (appKey.empty()) {
        notifier_.Post([](AdListener& listener) {
            listener.OnInitializationFailed({AdErrorCode::InvalidArgument, kMissingAppKey});
        });
        return;
    }
    initialized_ = true;
    notifier_.Post([](AdListener& listener) { listener.OnInitializationCompleted(); });
}

void NoFillAdNetwork::LoadInterstitial() {
    // The reason is chosen at the time of the call and copied into the notification, so a later
    // Init does not change it.
    const AdError error = initialized_ ? AdError{AdErrorCode::NoFill, kNoFill}
                                       : AdError{AdErrorCode::NotInitialized, kNotInitialized};
    notifier_.Post([error](AdListener& listener) { listener.OnInterstitialAdLoadFailed(error); });
}

// The answer is the same before and after Init.
void NoFillAdNetwork::ShowInterstitial(const std::string&) {
    notifier_.Post([](AdListener& listener) {
        listener.OnInterstitialAdShowFailed({AdErrorCode::NotReady, kNoInterstitial});
    });
}

void NoFillAdNetwork::ShowRewardedVideo(const std::string&) {
    notifier_.Post([](AdListener& listener) {
        listener.OnRewardedVideoAdShowFailed({AdErrorCode::NotReady, kNoRewardedVideo});
    });
}

}  // namespace platform::ads
