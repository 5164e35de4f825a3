#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/SingleInstance.h"
#include "platform/ads/AdListener.h"
#include "platform/ads/AdNetwork.h"

namespace panels {
class InfoDialog;
}

namespace monetisation {

// The game's single advert controller. It starts the ad network with the application key, shows an
// interstitial at the game's fixed moments and plays rewarded videos on request, handing each result to
// the callback of the kind that asked (a continue, coins, a store bottle): the kind of the rewarded
// video shown last (GameAds) decides where a result goes. The network answers on the main thread after
// the call that asked, and the callback is stored in that call, so it is always in place first.
//
// Without a network (a scene without services) no advert is ever ready; the screens then take their
// "not ready" path.
class AdmobBanner : public engine::Cloneable<AdmobBanner, engine::Behaviour>,
                    public engine::SingleInstance<AdmobBanner>,
                    public platform::ads::AdListener {
public:
    using Completed = std::function<void(bool)>;
    enum class WatchAdsType : std::int32_t { Coins = 0, WatchAdsForContinue = 1, shop = 2 };

    static constexpr const char* kRewardedPlacement = "DefaultRewardedVideo";
    static constexpr const char* kInterstitialPlacement = "DefaultInterstitial";

    static AdmobBanner* admob() { return Instance(); }

    std::string YOUR_APP_KEY = "pillarhop-house-ads";
    WatchAdsType GameAds = WatchAdsType::Coins;
    Completed pendingCallback;
    Completed pendingCallback_coins;
    Completed pendingCallback_store;

    // Set by the scene: the network (shared with the services, so that it lives as long as its listener),
    // and whether the game has finished loading (the sign-in's loading screen is gone and the player's
    // items are in), which the first interstitial waits for.
    std::shared_ptr<platform::ads::AdNetwork> network;
    std::function<bool()> loadingFinished;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    virtual bool isloaded();
    virtual void showrewarded(Completed completed);
    virtual void showcoinsReward(Completed completed);
    virtual void showshopReward(Completed completed);
    // Shows an interstitial when one is ready and starts loading the next; otherwise nothing.
    virtual void RequestInterstitial();
    void RequestRewardedAd() {}
    void DestroyBannerAd() {}

    void OnRewardedVideoAdRewarded(const platform::ads::Placement& placement) override;
    void OnRewardedVideoAdShowFailed(const platform::ads::AdError& error) override;

protected:
    static void Finish(const Completed& completed, bool rewarded) {
        if (completed) completed(rewarded);
    }

private:
    void ShowRewarded(WatchAdsType kind, Completed completed);
    Completed& Pending(WatchAdsType kind);
    // Hands `rewarded` to the pending callback of the kind in GameAds, once.
    void Route(bool rewarded);
    engine::Routine InitializationSequence();
    engine::Routine RequestSequence();
};

inline constexpr const char* kAdvertTitle = "Advertisement";
inline constexpr const char* kAdsNotReady = "Ads Not Ready....Please Try Again Later";

// Whether a rewarded video can be played now. When none is ready the player is told so on `dialog`
// (or, without one, the log says it), and the caller does not ask for the video.
bool RewardedVideoReady(panels::InfoDialog* dialog);

}  // namespace monetisation
