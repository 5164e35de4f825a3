/*
 * Runs one set of behaviour tests against several AdNetwork implementations, so that the game can
 * swap one for another. Each test gets a fresh folder, queue, listener and network from the
 * fixture. Calls go through During, which marks the listener while the call runs; Settle then
 * drains the queue so that posted notifications arrive as texts the test can compare in order.
 * Adverts handed to the player come back to the fixture, which posts a whole viewing to the same
 * queue. The teardown checks each test for notifications that came inside a call or off the main
 * thread.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "contract/CallProbe.h"
#include "engine/net/CurlHttpClient.h"
#include "platform/TempDir.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdScreen.h"
#include "platform/ads/HouseAdNetwork.h"
#include "platform/ads/NoFillAdNetwork.h"
#include "platform/ads/VastFixture.h"
#include "platform/faults/FaultyAdNetwork.h"

namespace platform::ads {
namespace {

// Makes a network over a fresh folder, showing its adverts (if it has any) through `player`. A stocked
// network puts a small inventory of adverts into the folder; an unstocked one starts with none.
struct AdImplementation {
    // Becomes part of the generated test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    std::string name;
    std::function<std::unique_ptr<AdNetwork>(engine::MainThreadQueue&, const std::filesystem::path& folder,
                                             AdScreen::Player player)>
        make;
    // Read by the tests alone, to choose which of them to skip. It does not stock anything, so it
    // has to agree with what `make` really builds.
    bool stocked = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const AdImplementation& implementation, std::ostream* out) { *out << implementation.name; }

// Writes down every notification by name, and whether any came inside a call or off the main thread.
class RecordingListener : public AdListener {
public:
    std::vector<std::string> events;
    // Raised and lowered by the fixture's During; the listener only reads it.
    bool insideCall = false;
    // Once set, this and offThread stay set. Clearing `events` halfway through a test does not
    // forget a violation seen earlier.
    bool early = false;
    bool offThread = false;

    // Compares whole texts, so counting "rewarded" does not pick up "rewarded opened". Each
    // comparison adds 0 or 1.
    int Count(const std::string& event) const {
        int count = 0;
        for (const auto& seen : events) count += seen == event;
        return count;
    }

    void OnInitializationCompleted() override { Note("init completed"); }
    void OnInitializationFailed(const AdError&) override { Note("init failed"); }
    void OnInterstitialAdReady() override { Note("interstitial ready"); }
    void OnInterstitialAdLoadFailed(const AdError&) override { Note("interstitial load failed"); }
    void OnInterstitialAdOpened() override { Note("interstitial opened"); }
    void OnInterstitialAdShowSucceeded() override { Note("interstitial shown"); }
    void OnInterstitialAdShowFailed(const AdError&) override { Note("interstitial show failed"); }
    void OnInterstitialAdClicked() override { Note("interstitial clicked"); }
    void OnInterstitialAdClosed() override { Note("interstitial closed"); }
    // One callback gives two texts. Both contain "available", which the rewarded video test relies
    // on to filter them out together.
    void OnRewardedVideoAvailabilityChanged(bool available) override {
        Note(available ? "rewarded available" : "rewarded unavailable");
    }
    void OnRewardedVideoAdOpened() override { Note("rewarded opened"); }
    void OnRewardedVideoAdStarted() override { Note("rewarded started"); }
    void OnRewardedVideoAdEnded() override { Note("rewarded ended"); }
    void OnRewardedVideoAdRewarded(const Placement&) override { Note("rewarded"); }
    void OnRewardedVideoAdShowFailed(const AdError&) override { Note("rewarded show failed"); }
    void OnRewardedVideoAdClicked(const Placement&) override { Note("rewarded clicked"); }
    void OnRewardedVideoAdClosed() override { Note("rewarded closed"); }

private:
    void Note(const std::string& event) {
        events.push_back(event);
        if (insideCall) early = true;
        if (std::this_thread::get_id() != mainThread_) offThread = true;
    }
    // Taken when the listener is constructed, as a member of the fixture, so the main thread here
    // is the one that runs the test.
    std::thread::id mainThread_ = std::this_thread::get_id();
};

class AdNetworkContract : public ::testing::TestWithParam<AdImplementation> {
protected:
    void SetUp() override {
        network = GetParam().make(
            queue, dir.Path(), [this](const std::shared_ptr<AdShowing>& showing) { return Play(showing); });
        // Set before a test makes its first call, so that no answer is missed. The network gets a
        // plain pointer; the listener still belongs to the fixture.
        network->SetListener(&listener);
    }
    // The viewer watches every advert to its end, a frame after it was handed over, like a player.
    bool Play(const std::shared_ptr<AdShowing>& showing) {
        // Counted at the handover, not at the end of the viewing, so 0 proves that no advert
        // reached the player at all.
        ++presented;
        // Posted rather than run here, because a direct call could bring notifications back inside
        // the show call. The lambda holds its own shared_ptr, which keeps the showing alive until
        // the viewing has run.
        queue.Post([showing] {
            showing->FirstFrameShown();
            showing->Reached(showing->Creative().durationSeconds);
            showing->Ended();
            showing->Closed();
        });
        return true;
    }
    void TearDown() override {
        EXPECT_FALSE(listener.early) << "a notification ran inside the call that caused it";
        EXPECT_FALSE(listener.offThread) << "a notification ran off the main thread";
    }

    // Makes a call the way the game does, marking it so a notification from inside it is seen.
    void During(const std::function<void(AdNetwork&)>& call) {
        // The flag covers the whole lambda. When a test puts two calls into one During, a
        // notification between them counts as early too.
        listener.insideCall = true;
        call(*network);
        listener.insideCall = false;
    }
    // Brings the network to its started state and then forgets what was heard on the way, so a
    // test's later comparisons hold only what its own calls caused.
    void Started() {
        During([](AdNetwork& n) { n.Init("app-key"); });
        platform::testing::Settle(queue);
        listener.events.clear();
    }

    engine::MainThreadQueue queue;
    platform::testing::TempDir dir;
    RecordingListener listener;
    int presented = 0;
    // Declared last so that it is destroyed first, while the queue, the folder, the listener and
    // the fixture's player callback it was given still exist.
    std::unique_ptr<AdNetwork> network;
};

TEST_P(AdNetworkContract, InitAnswersOnceAndAnEmptyKeyIsRefused) {
    During([](AdNetwork& n) { n.Init(""); });
    platform::testing::Settle(queue);
    EXPECT_EQ(listener.events, std::vector<std::string>{"init failed"});

    listener.events.clear();
    // The same network object is used again: a refused key must not stop a later start with a good
    // one.
    During([](AdNetwork& n) { n.Init("app-key"); });
    platform::testing::Settle(queue);
    EXPECT_EQ(listener.Count("init completed"), 1);
    EXPECT_EQ(listener.Count("init failed"), 0);

    During([](AdNetwork& n) { n.Init("app-key"); });
    platform::testing::Settle(queue);
    // The events were not cleared since the first good start, so 2 is one answer from each of the
    // two starts.
    EXPECT_EQ(listener.Count("init completed"), 2) << "a second start still answers";
}

TEST_P(AdNetworkContract, AnInterstitialLoadAnswersOnceAndReadinessFollowsIt) {
    // A load before the start must be answered with a failure, not met with silence, or a caller
    // waiting for the answer would hang.
    During([](AdNetwork& n) { n.LoadInterstitial(); });
    platform::testing::Settle(queue);
    EXPECT_EQ(listener.events, std::vector<std::string>{"interstitial load failed"}) << "not started yet";
    EXPECT_FALSE(network->IsInterstitialReady());

    Started();
    During([](AdNetwork& n) { n.LoadInterstitial(); });
    platform::testing::Settle(queue);
    const int ready = listener.Count("interstitial ready");
    // Implementations may differ in the outcome but not in the number of answers: ready 1 and
    // failed 0, or ready 0 and failed 1, both add up to 1. Readiness must then agree with
    // whichever came.
    EXPECT_EQ(ready + listener.Count("interstitial load failed"), 1) << "one answer to one load";
    EXPECT_EQ(network->IsInterstitialReady(), ready == 1);
}

TEST_P(AdNetworkContract, NothingIsShownOrRewardedWithoutALoadedAdvert) {
    if (GetParam().stocked) GTEST_SKIP() << "a stocked network has adverts";
    Started();
    ASSERT_FALSE(network->IsRewardedVideoAvailable()) << "a fresh folder holds no advert";
    ASSERT_FALSE(network->IsInterstitialReady());
    EXPECT_EQ(listener.Count("rewarded available"), 0);

    During([](AdNetwork& n) { n.ShowRewardedVideo("DefaultRewardedVideo"); });
    During([](AdNetwork& n) { n.ShowInterstitial("DefaultInterstitial"); });
    platform::testing::Settle(queue);
    // Both failures pass through the queue, and they must keep the order of the calls.
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"rewarded show failed", "interstitial show failed"}));
    EXPECT_FALSE(network->IsRewardedVideoAvailable());
}

TEST_P(AdNetworkContract, NotificationsStopWithTheListenerAndWithTheNetwork) {
    During([](AdNetwork& n) {
        n.Init("app-key");
        n.ShowRewardedVideo("DefaultRewardedVideo");
    });
    // The answers to both calls are still waiting in the queue here. The listener must therefore
    // be looked up at delivery, not remembered from the time of the call.
    network->SetListener(nullptr);
    platform::testing::Settle(queue);
    EXPECT_TRUE(listener.events.empty()) << "a listener taken away hears nothing more";

    // The listener is put back so that the silence checked below can only come from the network
    // being gone.
    network->SetListener(&listener);
    During([](AdNetwork& n) { n.ShowRewardedVideo("DefaultRewardedVideo"); });
    // Destroys the network with an answer still queued. Settle then runs the queue, so work posted
    // by the network must cope with its owner having gone.
    network.reset();
    platform::testing::Settle(queue);
    EXPECT_TRUE(listener.events.empty()) << "a network that is gone says nothing more";
}

TEST_P(AdNetworkContract, BeforeItStartsNothingIsReadyOrShown) {
    EXPECT_FALSE(network->IsRewardedVideoAvailable());
    EXPECT_FALSE(network->IsInterstitialReady());
    During([](AdNetwork& n) {
        n.ShowRewardedVideo("DefaultRewardedVideo");
        n.ShowInterstitial("DefaultInterstitial");
    });
    platform::testing::Settle(queue);
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"rewarded show failed", "interstitial show failed"}));
    EXPECT_EQ(presented, 0);
}

TEST_P(AdNetworkContract, AStockedNetworkPlaysARewardedVideoThroughAndRewardsItOnce) {
    if (!GetParam().stocked) GTEST_SKIP() << "an unstocked network has no advert to play";
    Started();
    ASSERT_TRUE(network->IsRewardedVideoAvailable()) << "a rewarded video loads once the network starts";
    During([](AdNetwork& n) { n.ShowRewardedVideo("DefaultRewardedVideo"); });
    // Checked before the queue runs: the video counts as used from the show call itself, not from
    // the moment it opens.
    EXPECT_FALSE(network->IsRewardedVideoAvailable()) << "the video is being shown";
    platform::testing::Settle(queue);
    EXPECT_EQ(presented, 1);
    std::vector<std::string> show;
    // Drops "rewarded available" and "rewarded unavailable", leaving the events of the showing
    // itself, whose exact order and number are compared next.
    for (const auto& event : listener.events)
        if (event.find("available") == std::string::npos) show.push_back(event);
    EXPECT_EQ(show, (std::vector<std::string>{"rewarded opened", "rewarded started", "rewarded ended",
                                              "rewarded", "rewarded closed"}));
    EXPECT_TRUE(network->IsRewardedVideoAvailable()) << "the next video loads after a showing";
}

TEST_P(AdNetworkContract, AStockedNetworkShowsALoadedInterstitialOnce) {
    if (!GetParam().stocked) GTEST_SKIP() << "an unstocked network has no advert to play";
    Started();
    During([](AdNetwork& n) { n.LoadInterstitial(); });
    platform::testing::Settle(queue);
    ASSERT_TRUE(network->IsInterstitialReady());
    // Forgets "interstitial ready", so the final comparison covers the two show calls alone.
    listener.events.clear();
    During([](AdNetwork& n) { n.ShowInterstitial("DefaultInterstitial"); });
    EXPECT_FALSE(network->IsInterstitialReady());
    // The first show has used up the loaded advert, so this one must fail. Its failure is expected
    // ahead of "interstitial opened", since the first viewing is itself posted to the queue and
    // reports later.
    During([](AdNetwork& n) { n.ShowInterstitial("DefaultInterstitial"); });
    platform::testing::Settle(queue);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"interstitial show failed", "interstitial opened",
                                                         "interstitial shown", "interstitial closed"}));
    EXPECT_EQ(presented, 1);
}

// Takes the folder and the player only to fit the common factory signature; this network needs
// neither.
std::unique_ptr<AdNetwork> NoFill(engine::MainThreadQueue& queue, const std::filesystem::path&,
                                  const AdScreen::Player&) {
    return std::make_unique<NoFillAdNetwork>(queue);
}

std::unique_ptr<AdNetwork> House(engine::MainThreadQueue& queue, const std::filesystem::path& folder,
                                 AdScreen::Player player, bool stocked) {
    const std::filesystem::path assets = folder / "assets";
    if (stocked) testing::StockInventory(assets, {"sky", "neon"});
    auto screen = std::make_shared<AdScreen>();
    screen->SetPlayer(std::move(player));
    engine::CurlHttpClient::Options http;
    // The same folder is given to the HTTP client and, below, to the network as its assets. The
    // two have to change together.
    http.fileRoots = {assets};
    HouseAdNetwork::Options options;
    options.assetsDir = assets;
    // The cache also lies inside the test's own folder, so nothing fetched in one test is found by
    // the next.
    options.cacheDir = folder / "cache";
    return std::make_unique<HouseAdNetwork>(queue, std::make_shared<engine::CurlHttpClient>(queue, http),
                                            std::move(screen), options);
}

// A named function for each stock setting, because the fault wrapper below takes its factory as a
// template argument.
std::unique_ptr<AdNetwork> StockedHouse(engine::MainThreadQueue& queue, const std::filesystem::path& folder,
                                        AdScreen::Player player) {
    return House(queue, folder, std::move(player), true);
}

std::unique_ptr<AdNetwork> EmptyHouse(engine::MainThreadQueue& queue, const std::filesystem::path& folder,
                                      AdScreen::Player player) {
    return House(queue, folder, std::move(player), false);
}

// The fault wrapper with no faults set must not change a thing.
template <auto Make>
std::unique_ptr<AdNetwork> InAFaultWrapper(engine::MainThreadQueue& queue,
                                           const std::filesystem::path& folder, AdScreen::Player player) {
    // The wrapper takes ownership of the network made by `Make`, and its injector works on the
    // same queue, so Settle covers both.
    return std::make_unique<FaultyAdNetwork>(Make(queue, folder, std::move(player)),
                                             FaultInjector::Make(queue, {}, "ad network"));
}

// Each row runs the whole suite, and the last argument puts the row's name into the test names. An
// unstocked row marked true would run the show tests and fail them for want of an advert.
INSTANTIATE_TEST_SUITE_P(
    Implementations, AdNetworkContract,
    ::testing::Values(AdImplementation{"NoFill", NoFill, false},
                      AdImplementation{"NoFillInAFaultWrapper", InAFaultWrapper<NoFill>, false},
                      AdImplementation{"EmptyHouse", EmptyHouse, false},
                      AdImplementation{"House", StockedHouse, true},
                      AdImplementation{"HouseInAFaultWrapper", InAFaultWrapper<StockedHouse>, true}),
    [](const ::testing::TestParamInfo<AdImplementation>& info) { return info.param.name; });

}  // namespace
}  // namespace platform::ads
