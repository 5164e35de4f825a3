/*
 * Drives an ad network and brings each rewarded video's result back to the caller that asked for
 * it. Start registers this object as listener and begins a chain of waits: first for the consent
 * answer, then for the end of loading, after which one interstitial is requested. The public show
 * methods differ only in the kind they pass to ShowRewarded, which files the callback under that
 * kind; the listener methods end in Route, which takes it out and calls it.
 */
#include "monetisation/AdmobBanner.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "panels/ConsentPanel.h"
#include "panels/InfoDialog.h"

namespace monetisation {

void AdmobBanner::Awake() { ClaimInstance(); }

void AdmobBanner::Start() {
    if (!network) return;
    network->Init(YOUR_APP_KEY);
    network->SetListener(this);
    StartCoroutine(InitializationSequence());
}

void AdmobBanner::OnDestroy() {
    // The network is shared and may live on, so it must let go of this pointer before the object
    // goes.
    if (network) network->SetListener(nullptr);
    ReleaseInstance();
}

engine::Routine AdmobBanner::InitializationSequence() {
    co_await engine::WaitUntil{[this] { return panels::ConsentPanel::Answered(engine().settings()); }};
    network->Init(YOUR_APP_KEY);
    StartCoroutine(RequestSequence());
    network->LoadInterstitial();
}

engine::Routine AdmobBanner::RequestSequence() {
    // Without a loadingFinished function this wait does not end, and the interstitial below is not
    // requested.
    co_await engine::WaitUntil{[this] { return loadingFinished && loadingFinished(); }};
    RequestInterstitial();
}

bool AdmobBanner::isloaded() { return network && network->IsRewardedVideoAvailable(); }

void AdmobBanner::showrewarded(Completed completed) {
    ShowRewarded(WatchAdsType::WatchAdsForContinue, std::move(completed));
}

void AdmobBanner::showcoinsReward(Completed completed) {
    ShowRewarded(WatchAdsType::Coins, std::move(completed));
}

void AdmobBanner::showshopReward(Completed completed) {
    ShowRewarded(WatchAdsType::shop, std::move(completed));
}

void AdmobBanner::ShowRewarded(WatchAdsType kind, Completed completed) {
    if (!network) {
        // Answered at once, inside the caller's own call.
        Finish(completed, false);
        return;
    }
    GameAds = kind;
    requestId_ = showingIds_.Next();
    network->ShowRewardedVideo(kRewardedPlacement);
    // Replaces a callback of the same kind still waiting, which is then not called. Storing it
    // after the show call relies on the network not answering from inside that call.
    Pending(kind) = std::move(completed);
}

void AdmobBanner::RequestInterstitial() {
    // Returns before loading anything, so the very first load has to come from
    // InitializationSequence.
    if (!network || !network->IsInterstitialReady()) return;
    network->ShowInterstitial(kInterstitialPlacement);
    network->LoadInterstitial();
}

AdmobBanner::Completed& AdmobBanner::Pending(WatchAdsType kind) {
    switch (kind) {
        case WatchAdsType::WatchAdsForContinue:
            return pendingCallback;
        case WatchAdsType::shop:
            return pendingCallback_store;
        case WatchAdsType::Coins:
            break;
    }
    return pendingCallback_coins;
}

void AdmobBanner::Route(bool rewarded, const std::string& showingId) {
    const std::string showing = showingId.empty() ? requestId_ : showingId;
    if (!showing.empty()) {
        if (std::find(answered_.begin(), answered_.end(), showing) != answered_.end()) {
            engine::LogWarning("rewarded video: a second result for showing " + showing + " is ignored");
            return;
        }
        // Recorded even when no callback waits, so a repeat cannot reach a callback stored later.
        // Beyond kAnsweredKept names the oldest is forgotten.
        answered_.push_back(showing);
        if (answered_.size() > kAnsweredKept) answered_.pop_front();
    }
    // Taken before it is called, so a callback that asks for the next video of its kind keeps it.
    Completed completed = std::exchange(Pending(GameAds), nullptr);
    if (!completed) return;
    if (rewarded) ++tally_.rewards;
    resultShowing_ = showing;
    completed(rewarded);
    resultShowing_.clear();
}

void AdmobBanner::OnRewardedVideoAdRewarded(const platform::ads::Placement& placement) {
    Route(true, placement.showingId);
}

void AdmobBanner::OnRewardedVideoAdShowFailed(const platform::ads::AdError& error) {
    engine::LogWarning("rewarded video failed: " + error.message);
    // An error carries no showing name, so Route files it under the latest show call.
    Route(false, {});
}

bool RewardedVideoReady(panels::InfoDialog* dialog) {
    AdmobBanner* ads = AdmobBanner::admob();
    if (ads && ads->isloaded()) return true;
    if (dialog) {
        dialog->ShowAsInfo(kAdvertTitle, kAdsNotReady, nullptr);
    } else {
        engine::LogWarning(std::string(kAdvertTitle) + ": " + kAdsNotReady);
    }
    return false;
}

}  // namespace monetisation
