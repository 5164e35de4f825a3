#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/SingleInstance.h"
#include "platform/ads/AdListener.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/ShowingIds.h"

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
// Each result belongs to one showing, named by the network (or, from a network that names none, by the
// show call that asked for it): a second result for a showing already answered is dropped, and while a
// callback runs ResultShowing() names its showing, so a payment can be made once per showing.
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

    // Adverts that opened and rewards handed to a waiting callback, since the controller started.
    struct Tally {
        int interstitials = 0;
        int rewarded = 0;
        int rewards = 0;
    };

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

    // The showing whose result the callback being called is handed; empty outside a callback.
    const std::string& ResultShowing() const { return resultShowing_; }
    const Tally& Shown() const { return tally_; }

    void OnRewardedVideoAdRewarded(const platform::ads::Placement& placement) override;
    void OnRewardedVideoAdShowFailed(const platform::ads::AdError& error) override;
    void OnInterstitialAdOpened() override { ++tally_.interstitials; }
    void OnRewardedVideoAdOpened() override { ++tally_.rewarded; }

protected:
    static void Finish(const Completed& completed, bool rewarded) {
        if (completed) completed(rewarded);
    }

private:
    void ShowRewarded(WatchAdsType kind, Completed completed);
    Completed& Pending(WatchAdsType kind);
    // Hands `rewarded` to the pending callback of the kind in GameAds, once per showing.
    void Route(bool rewarded, const std::string& showingId);
    engine::Routine InitializationSequence();
    engine::Routine RequestSequence();

    // The showings answered last, so a repeated notification is known; a few suffice, as a repeat comes
    // soon after the first.
    static constexpr std::size_t kAnsweredKept = 32;
    std::deque<std::string> answered_;
    platform::ads::ShowingIds showingIds_;
    // The name of the latest show call, for a network that names no showing.
    std::string requestId_;
    std::string resultShowing_;
    Tally tally_;
};

inline constexpr const char* kAdvertTitle = "Advertisement";
inline constexpr const char* kAdsNotReady = "Ads Not Ready....Please Try Again Later";

// Whether a rewarded video can be played now. When none is ready the player is told so on `dialog`
// (or, without one, the log says it), and the caller does not ask for the video.
bool RewardedVideoReady(panels::InfoDialog* dialog);

}  // namespace monetisation
