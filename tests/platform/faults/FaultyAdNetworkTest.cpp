/*
 * Checks an ad network wrapped in injected faults. Requests go through the wrapper to a network
 * that has no ads to offer, and the answers reach one listener that writes them down in order.
 * Because the inner network gives different errors before and after it is initialized, asking it
 * directly shows whether a wrapped Init got through. Listener calls come from the queue, so a test
 * has to settle before it compares what was heard.
 */
#include "platform/faults/FaultyAdNetwork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ServiceAwait.h"
#include "platform/ads/NoFillAdNetwork.h"

namespace platform {
namespace {

using namespace ads;

// Writes down the failures it hears, each as "what: message".
class FailureListener : public AdListener {
public:
    std::vector<std::string> heard;

    void OnInitializationCompleted() override { heard.emplace_back("init completed"); }
    void OnInitializationFailed(const AdError& error) override { heard.push_back("init: " + error.message); }
    void OnInterstitialAdLoadFailed(const AdError& error) override {
        heard.push_back("load: " + error.message);
    }
    void OnInterstitialAdShowFailed(const AdError& error) override {
        heard.push_back("interstitial: " + error.message);
    }
    void OnRewardedVideoAdShowFailed(const AdError& error) override {
        heard.push_back("rewarded: " + error.message);
    }
};

class FaultyAdNetworkTest : public ::testing::Test {
protected:
    // A wrapped network; `inner` is left pointing at the network inside, to ask it past the wrapper.
    std::unique_ptr<AdNetwork> Faulty(FaultSettings faults) {
        auto network = std::make_unique<NoFillAdNetwork>(queue);
        // Taken before ownership moves into the wrapper. The pointer does not own the network and
        // is good only while the returned wrapper lives.
        inner = network.get();
        auto faulty =
            std::make_unique<FaultyAdNetwork>(std::move(network), FaultInjector::Make(queue, faults, "ads"));
        // Set on the wrapper, yet answers to requests made straight to `inner` are expected at
        // this same listener.
        faulty->SetListener(&listener);
        return faulty;
    }
    // Waits for a total since the test began, not for that many new entries, so later calls pass a
    // growing number.
    void Settle(std::size_t heard) {
        testing::PumpUntil(queue, [&] { return listener.heard.size() >= heard; });
    }
    std::string Unreachable(const std::string& what) {
        return what + ": " + FaultInjector::kUnreachableMessage;
    }
    std::string Lost(const std::string& what) { return what + ": " + FaultInjector::kLostReplyMessage; }

    engine::MainThreadQueue queue;
    FailureListener listener;
    AdNetwork* inner = nullptr;
};

TEST_F(FaultyAdNetworkTest, AnUnreachableNetworkIsNeverStarted) {
    auto network = Faulty({0, 1.0, 0.0, 0});
    network->Init("app-key");
    network->LoadInterstitial();
    network->ShowInterstitial("DefaultInterstitial");
    network->ShowRewardedVideo("DefaultRewardedVideo");
    EXPECT_TRUE(listener.heard.empty()) << "never inside the call";
    // The four injected failures have to land first, or the inner network's answer could mix into
    // the order compared below.
    Settle(4);
    // Goes past the wrapper. The "not initialized" error that follows proves that Init stopped at
    // the injector.
    inner->LoadInterstitial();
    Settle(5);
    EXPECT_EQ(listener.heard,
              (std::vector<std::string>{Unreachable("init"), Unreachable("load"), Unreachable("interstitial"),
                                        Unreachable("rewarded"),
                                        std::string("load: ") + NoFillAdNetwork::kNotInitialized}));
}

TEST_F(FaultyAdNetworkTest, AStartWhoseAnswerIsLostStartedTheNetwork) {
    auto network = Faulty({0, 0.0, 1.0, 0});
    network->Init("app-key");
    network->ShowRewardedVideo("DefaultRewardedVideo");
    Settle(2);
    // This time the inner network answers "no fill", which it gives once it has been started,
    // though the listener was told that Init failed.
    inner->LoadInterstitial();
    Settle(3);
    // "init completed" is absent: the network's own answer is replaced by the lost-reply failure
    // and not delivered as well.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{Lost("init"), Lost("rewarded"),
                                                        std::string("load: ") + NoFillAdNetwork::kNoFill}));
}

TEST_F(FaultyAdNetworkTest, LatencyHoldsAnswersBackInOrderAndAListenerTakenAwayHearsNothing) {
    auto network = Faulty({300, 0.0, 0.0, 0});
    const auto start = std::chrono::steady_clock::now();
    network->Init("app-key");
    network->LoadInterstitial();
    Settle(2);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    // The load is answered with "no fill", so Init had reached the network before it, and the
    // delay kept the two answers in order.
    EXPECT_EQ(listener.heard,
              (std::vector<std::string>{"init completed", std::string("load: ") + NoFillAdNetwork::kNoFill}));

    network->LoadInterstitial();
    // The listener goes while the load's answer is still on its way; the answer must be dropped
    // and not delivered to the old pointer.
    network->SetListener(nullptr);
    EXPECT_TRUE(queue.WaitForExpected(std::chrono::seconds(10)));
    queue.Drain();
    // Waiting and draining a second time gives the answer room for two steps, the network's own
    // reply and the delayed one.
    queue.WaitForExpected(std::chrono::seconds(10));
    queue.Drain();
    EXPECT_EQ(listener.heard.size(), 2u);
}

}  // namespace
}  // namespace platform
