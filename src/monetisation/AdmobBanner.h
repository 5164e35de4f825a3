#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/SingleInstance.h"

namespace panels {
class InfoDialog;
}

namespace monetisation {

// The advert controller the game screens talk to. This base knows no advert network: no rewarded video
// is ever loaded and no interstitial is shown, so the screens take their "not ready" path. A network
// controller derives from it and overrides the five operations.
class AdmobBanner : public engine::Cloneable<AdmobBanner, engine::Behaviour>,
                    public engine::SingleInstance<AdmobBanner> {
public:
    using Completed = std::function<void(bool)>;

    static AdmobBanner* admob() { return Instance(); }

    void Awake() override;
    void OnDestroy() override;

    virtual bool isloaded() { return false; }
    virtual void showrewarded(Completed completed) { Finish(completed, false); }
    virtual void showcoinsReward(Completed completed) { Finish(completed, false); }
    virtual void showshopReward(Completed completed) { Finish(completed, false); }
    virtual void RequestInterstitial() {}

protected:
    static void Finish(const Completed& completed, bool rewarded) {
        if (completed) completed(rewarded);
    }
};

inline constexpr const char* kAdvertTitle = "Advertisement";
inline constexpr const char* kAdsNotReady = "Ads Not Ready....Please Try Again Later";

// Whether a rewarded video can be played now. When none is ready the player is told so on `dialog`
// (or, without one, the log says it), and the caller does not ask for the video.
bool RewardedVideoReady(panels::InfoDialog* dialog);

}  // namespace monetisation
