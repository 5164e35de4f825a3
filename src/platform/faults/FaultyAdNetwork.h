#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/AdNetwork.h"
#include "platform/faults/FaultInjector.h"

namespace platform {

// Any ad network with the faults of an injector around its start, its interstitial loads and its shows.
// The network answers through notifications, so the wrapper listens to the wrapped network itself and
// matches each notification to the call it answers, in call order: the start and a load end with one
// notification, a show with its close or its failure. An unreachable call fails with the injector's
// message and never reaches the network; a lost answer is done by the network (it is started, or holds
// the loaded advert) while the game hears of a failure, and a lost show is heard of only as a failed
// show. Availability changes, which answer no call, pass straight through.
class FaultyAdNetwork : public ads::AdNetwork {
public:
    FaultyAdNetwork(std::unique_ptr<ads::AdNetwork> inner, std::shared_ptr<FaultInjector> faults);
    ~FaultyAdNetwork() override;

    void SetListener(ads::AdListener* listener) override;
    void Init(const std::string& appKey) override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() const override;
    void ShowInterstitial(const std::string& placementName) override;
    bool IsRewardedVideoAvailable() const override;
    void ShowRewardedVideo(const std::string& placementName) override;

private:
    class Relay;

    enum class Kind { Init, Load, ShowInterstitial, ShowRewarded };
    using Notification = std::function<void(ads::AdListener&)>;

    // Starts a call of `kind` through `call`, or answers `failure` with the injector's message when the
    // network is drawn unreachable.
    void Begin(Kind kind, const std::function<void()>& call,
               const std::function<Notification(const char*)>& failure);
    // A notification of the wrapped network that answers the oldest call of `kind` (and ends it when
    // `last`); `failure` makes what the game hears instead when that call's answer is lost (nothing for
    // a notification that does not end the call).
    void Answer(Kind kind, bool last, Notification notify,
                const std::function<Notification(const char*)>& failure);
    // Runs `notify` on the listener set when it is delivered, if any.
    engine::MainThreadQueue::Task Deliver(Notification notify) const;

    std::shared_ptr<ads::AdListener*> listener_ = std::make_shared<ads::AdListener*>(nullptr);
    std::array<std::deque<FaultInjector::Draw>, 4> pending_;
    std::unique_ptr<Relay> relay_;
    // Destroyed before the relay it notifies.
    std::unique_ptr<ads::AdNetwork> inner_;
    // Declared last: gone first, so answers still on their way pass straight through.
    std::shared_ptr<FaultInjector> faults_;
};

}  // namespace platform
