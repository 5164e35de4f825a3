/*
 * Applies injected faults to an ad network that answers through a listener and not through
 * callbacks per call. Begin draws a fate for each call and queues it by kind; the nested Relay
 * receives the wrapped network's notifications, and Answer pairs them with the oldest queued draw
 * of that kind. Deliver turns the outcome into a task that looks up the game's listener only when
 * it runs. The matching depends on each queued call ending in exactly one notification marked as
 * last.
 */
#include "platform/faults/FaultyAdNetwork.h"

namespace platform {

using namespace ads;

namespace {

using Notification = std::function<void(AdListener&)>;
using FailureMaker = std::function<Notification(const char*)>;

// Each maker builds the failure the game hears for one kind of call, both when Begin finds the
// network unreachable and when Answer loses the final reply. The error is captured by value
// because delivery may come after the call has returned.
const FailureMaker kInitFailed = [](const char* message) -> Notification {
    return [error = AdError{AdErrorCode::NotInitialized, message}](AdListener& l) {
        l.OnInitializationFailed(error);
    };
};
const FailureMaker kLoadFailed = [](const char* message) -> Notification {
    return [error = AdError{AdErrorCode::NoFill, message}](AdListener& l) {
        l.OnInterstitialAdLoadFailed(error);
    };
};
const FailureMaker kInterstitialShowFailed = [](const char* message) -> Notification {
    return [error = AdError{AdErrorCode::NotReady, message}](AdListener& l) {
        l.OnInterstitialAdShowFailed(error);
    };
};
const FailureMaker kRewardedShowFailed = [](const char* message) -> Notification {
    return [error = AdError{AdErrorCode::NotReady, message}](AdListener& l) {
        l.OnRewardedVideoAdShowFailed(error);
    };
};

}  // namespace

// The listener set on the wrapped network: hands each notification to the wrapper with the call it
// answers.
class FaultyAdNetwork::Relay : public AdListener {
public:
    explicit Relay(FaultyAdNetwork& owner) : owner_(owner) {}

    void OnInitializationCompleted() override {
        owner_.Answer(
            Kind::Init, true, [](AdListener& l) { l.OnInitializationCompleted(); }, kInitFailed);
    }
    void OnInitializationFailed(const AdError& error) override {
        owner_.Answer(
            Kind::Init, true, [error](AdListener& l) { l.OnInitializationFailed(error); }, kInitFailed);
    }
    // Either this or the load failure ends a load. If the load's reply is lost, the game hears a
    // load failure although the advert is ready.
    void OnInterstitialAdReady() override {
        owner_.Answer(
            Kind::Load, true, [](AdListener& l) { l.OnInterstitialAdReady(); }, kLoadFailed);
    }
    void OnInterstitialAdLoadFailed(const AdError& error) override {
        owner_.Answer(
            Kind::Load, true, [error](AdListener& l) { l.OnInterstitialAdLoadFailed(error); }, kLoadFailed);
    }
    // A step within a show: the draw stays queued for the notifications that follow. No failure
    // maker is needed, because Answer drops such a step when the reply is lost, before it would
    // use one.
    void OnInterstitialAdOpened() override {
        owner_.Answer(
            Kind::ShowInterstitial, false, [](AdListener& l) { l.OnInterstitialAdOpened(); }, nullptr);
    }
    void OnInterstitialAdShowSucceeded() override {
        owner_.Answer(
            Kind::ShowInterstitial, false, [](AdListener& l) { l.OnInterstitialAdShowSucceeded(); }, nullptr);
    }
    void OnInterstitialAdShowFailed(const AdError& error) override {
        owner_.Answer(
            Kind::ShowInterstitial, true, [error](AdListener& l) { l.OnInterstitialAdShowFailed(error); },
            kInterstitialShowFailed);
    }
    void OnInterstitialAdClicked() override {
        owner_.Answer(
            Kind::ShowInterstitial, false, [](AdListener& l) { l.OnInterstitialAdClicked(); }, nullptr);
    }
    // The close ends a show that ran, so this is where a lost show is turned into its single show
    // failure.
    void OnInterstitialAdClosed() override {
        owner_.Answer(
            Kind::ShowInterstitial, true, [](AdListener& l) { l.OnInterstitialAdClosed(); },
            kInterstitialShowFailed);
    }

    // Belongs to no call, so it skips the queues and is run at once, without fault or delay.
    void OnRewardedVideoAvailabilityChanged(bool available) override {
        owner_.Deliver([available](AdListener& l) { l.OnRewardedVideoAvailabilityChanged(available); })();
    }
    void OnRewardedVideoAdOpened() override {
        owner_.Answer(
            Kind::ShowRewarded, false, [](AdListener& l) { l.OnRewardedVideoAdOpened(); }, nullptr);
    }
    void OnRewardedVideoAdStarted() override {
        owner_.Answer(
            Kind::ShowRewarded, false, [](AdListener& l) { l.OnRewardedVideoAdStarted(); }, nullptr);
    }
    void OnRewardedVideoAdEnded() override {
        owner_.Answer(
            Kind::ShowRewarded, false, [](AdListener& l) { l.OnRewardedVideoAdEnded(); }, nullptr);
    }
    // When the show's reply is lost this is dropped with the other steps, so the game is told of
    // no reward.
    void OnRewardedVideoAdRewarded(const Placement& placement) override {
        owner_.Answer(
            Kind::ShowRewarded, false, [placement](AdListener& l) { l.OnRewardedVideoAdRewarded(placement); },
            nullptr);
    }
    void OnRewardedVideoAdShowFailed(const AdError& error) override {
        owner_.Answer(
            Kind::ShowRewarded, true, [error](AdListener& l) { l.OnRewardedVideoAdShowFailed(error); },
            kRewardedShowFailed);
    }
    void OnRewardedVideoAdClicked(const Placement& placement) override {
        owner_.Answer(
            Kind::ShowRewarded, false, [placement](AdListener& l) { l.OnRewardedVideoAdClicked(placement); },
            nullptr);
    }
    void OnRewardedVideoAdClosed() override {
        owner_.Answer(
            Kind::ShowRewarded, true, [](AdListener& l) { l.OnRewardedVideoAdClosed(); },
            kRewardedShowFailed);
    }

private:
    // Not owned: the wrapper owns this relay.
    FaultyAdNetwork& owner_;
};

FaultyAdNetwork::FaultyAdNetwork(std::unique_ptr<AdNetwork> inner, std::shared_ptr<FaultInjector> faults)
    : relay_(std::make_unique<Relay>(*this)), inner_(std::move(inner)), faults_(std::move(faults)) {
    // The wrapped network gets a plain pointer, which is why relay_ is declared before inner_ and
    // so outlives it.
    inner_->SetListener(relay_.get());
}

// Defined here because unique_ptr needs the complete Relay type to destroy it, and the header only
// declares that class.
FaultyAdNetwork::~FaultyAdNetwork() = default;

// Writes into the shared slot that Deliver's tasks read, so a new listener, or null, also applies
// to notifications already waiting.
void FaultyAdNetwork::SetListener(AdListener* listener) { *listener_ = listener; }

void FaultyAdNetwork::Init(const std::string& appKey) {
    Begin(
        Kind::Init, [&] { inner_->Init(appKey); }, kInitFailed);
}

void FaultyAdNetwork::LoadInterstitial() {
    Begin(
        Kind::Load, [&] { inner_->LoadInterstitial(); }, kLoadFailed);
}

// Reports the wrapped network's real state, so it can be true after a load the game heard fail.
bool FaultyAdNetwork::IsInterstitialReady() const { return inner_->IsInterstitialReady(); }

void FaultyAdNetwork::ShowInterstitial(const std::string& placementName) {
    Begin(
        Kind::ShowInterstitial, [&] { inner_->ShowInterstitial(placementName); }, kInterstitialShowFailed);
}

bool FaultyAdNetwork::IsRewardedVideoAvailable() const { return inner_->IsRewardedVideoAvailable(); }

void FaultyAdNetwork::ShowRewardedVideo(const std::string& placementName) {
    Begin(
        Kind::ShowRewarded, [&] { inner_->ShowRewardedVideo(placementName); }, kRewardedShowFailed);
}

void FaultyAdNetwork::Begin(Kind kind, const std::function<void()>& call,
                            const std::function<Notification(const char*)>& failure) {
    const FaultInjector::Draw draw = faults_->Next();
    if (draw.fate == FaultInjector::Fate::Unreachable) {
        // Not queued: the network never sees this call, so no notification will come to take the
        // draw out again.
        faults_->Refuse(draw, Deliver(failure(FaultInjector::kUnreachableMessage)));
        return;
    }
    // Queued before the call because the network may notify from inside it; Answer would then find
    // no draw and let the notification through unaltered. The array has four slots, one for each
    // Kind.
    pending_[static_cast<std::size_t>(kind)].push_back(draw);
    call();
}

void FaultyAdNetwork::Answer(Kind kind, bool last, Notification notify,
                             const std::function<Notification(const char*)>& failure) {
    auto& calls = pending_[static_cast<std::size_t>(kind)];
    // With no call of this kind outstanding there is no draw to apply, so the notification is
    // delivered at once.
    if (calls.empty()) {
        Deliver(std::move(notify))();
        return;
    }
    // Copied, since pop_front destroys the queued element.
    const FaultInjector::Draw draw = calls.front();
    if (last) calls.pop_front();
    if (draw.fate == FaultInjector::Fate::LoseReply) {
        // For a lost show, the opened and clicked steps end here; the close goes on and is
        // replaced by a show failure.
        if (!last) return;
        notify = failure(FaultInjector::kLostReplyMessage);
    }
    // This is the injector's static function, not the nested class. All steps of a show share the
    // due time of its call: with 200 ms latency, a step at 50 ms waits until 200 ms, while a close
    // after 30 seconds is already due.
    FaultInjector::Relay(faults_, draw, Deliver(std::move(notify)));
}

engine::MainThreadQueue::Task FaultyAdNetwork::Deliver(Notification notify) const {
    // The weak pointer lets a task outlive the wrapper: once the slot is gone the notification is
    // dropped, and no stale listener is touched.
    return [listener = std::weak_ptr<AdListener*>(listener_), notify = std::move(notify)] {
        const auto current = listener.lock();
        if (current && *current) notify(**current);
    };
}

}  // namespace platform
