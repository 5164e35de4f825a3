/*
 * Tests the advert controller against a recording network and an advert screen whose showings the
 * test plays by hand. The controller starts the network, waits for consent and loading before the
 * first interstitial, and sends each rewarded result to the callback slot that its current advert
 * kind selects. Tests ask for a video, drive the captured showing through its stages, then run a
 * few frames so the result can travel back. Setting the network and the loading check must happen
 * before the first frame runs.
 */
#include "monetisation/AdmobBanner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/storage/SettingsStore.h"
#include "monetisation/AdvertFixture.h"
#include "panels/InfoDialog.h"

namespace monetisation {
namespace {

using Kind = AdmobBanner::WatchAdsType;

constexpr const char* kRewardedPlacementName = AdmobBanner::kRewardedPlacement;

// What one callback heard: every result, in order.
struct Heard {
    // A list and not a flag, so a callback called twice, or never, is seen as well as a wrong
    // result.
    std::vector<bool> results;
    // The callback holds a pointer to this object, so the object has to stay in place for as long
    // as the controller may call it.
    AdmobBanner::Completed Callback() {
        return [this](bool rewarded) { results.push_back(rewarded); };
    }
};

// The controller in a headless scene over the house-ad network. The advert screen's viewer keeps each
// showing for the test to play.
class AdmobBannerTest : public testing::AdvertFixture {
protected:
    AdmobBannerTest() {
        adScreen->SetPlayer([this](std::shared_ptr<platform::ads::AdShowing> showing) {
            // Returning false refuses the showing, which is how a test makes a video fail. An
            // accepted one is kept alive in the list until the test plays it.
            if (busy) return false;
            shown.push_back(std::move(showing));
            return true;
        });
    }
    // Passing false leaves the consent key unset, which differs from an answer of "No": an unset
    // key makes the controller wait, while 0 and 1 both let it go on.
    AdmobBanner& Controller(bool consentAnswered = true) {
        if (consentAnswered) engine_.settings().SetInt("ConsentActive", 1);
        auto& controller = Create("Adverts").AddComponent<AdmobBanner>();
        controller.network = network;
        // The flag is read at each call, so a test can finish loading later just by setting it.
        controller.loadingFinished = [this] { return loaded; };
        return controller;
    }
    // Plays a full viewing in order. Ended is the step that earns the reward; a showing that goes
    // from its first frame straight to Closed earns none.
    static void WatchToTheEnd(platform::ads::AdShowing& showing) {
        showing.FirstFrameShown();
        showing.Ended();
        showing.Closed();
    }

    std::vector<std::shared_ptr<platform::ads::AdShowing>> shown;
    bool busy = false;
    bool loaded = false;
};

// Follows the gates in turn: first no consent answer, then an answer while the game still loads,
// then loading done. The network's call list is compared whole, so an extra or early call fails
// too.
TEST_F(AdmobBannerTest, StartsTheNetworkThenWaitsForConsentAndLoadingBeforeTheFirstInterstitial) {
    AdmobBanner& controller = Controller(false);
    RunSeconds(2.0);
    EXPECT_EQ(network->calls, (std::vector<std::string>{"Init pillarhop-house-ads", "SetListener"}))
        << "no second init and no interstitial without a consent answer";
    EXPECT_TRUE(controller.isloaded()) << "a rewarded video loads once the network has started";

    engine_.settings().SetInt("ConsentActive", 0);
    RunSeconds(1.0);
    EXPECT_EQ(network->calls, (std::vector<std::string>{"Init pillarhop-house-ads", "SetListener",
                                                        "Init pillarhop-house-ads", "LoadInterstitial"}))
        << "the answer \"No\" asks for adverts as \"Yes\" does";
    EXPECT_TRUE(network->IsInterstitialReady());
    EXPECT_TRUE(shown.empty()) << "the game is still loading";

    loaded = true;
    RunFrames(2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->Format(), platform::ads::AdFormat::Interstitial);
    EXPECT_EQ(network->calls.back(), "LoadInterstitial") << "the next one loads at once";
    // The show is the last call but one, because the controller asks for the next interstitial
    // right after showing this one.
    EXPECT_EQ(network->calls[network->calls.size() - 2], "ShowInterstitial DefaultInterstitial");
}

// Consent is left unanswered, so no interstitial has been loaded and there is none to show.
TEST_F(AdmobBannerTest, RequestInterstitialDoesNothingWhenNoneIsReady) {
    AdmobBanner& controller = Controller(false);
    RunSeconds(1.0);
    const auto before = network->calls;
    controller.RequestInterstitial();
    EXPECT_EQ(network->calls, before) << "nothing shown and nothing loaded";
}

// One kind of rewarded advert: the method that shows it, the value it puts in GameAds and the slot
// its callback waits in. Pointers to members let the same test body run for each kind.
struct Route {
    const char* name;
    void (AdmobBanner::*show)(AdmobBanner::Completed);
    Kind kind;
    AdmobBanner::Completed AdmobBanner::*pending;
};

class AdmobBannerRoutes : public AdmobBannerTest, public ::testing::WithParamInterface<Route> {};

TEST_P(AdmobBannerRoutes, AWatchedVideoRewardsItsOwnCallbackOnceAndOnlyIt) {
    AdmobBanner& controller = Controller();
    RunSeconds(1.0);
    ASSERT_TRUE(controller.isloaded());
    Heard mine;
    Heard others;
    // The slots are filled before the show, which then replaces only its own. A result sent to a
    // wrong slot would be heard by the other listener.
    for (AdmobBanner::Completed* pending :
         {&controller.pendingCallback, &controller.pendingCallback_coins, &controller.pendingCallback_store})
        *pending = others.Callback();
    (controller.*GetParam().show)(mine.Callback());
    EXPECT_EQ(controller.GameAds, GetParam().kind);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(mine.results.empty()) << "the result comes later, from the network";

    WatchToTheEnd(*shown.back());
    RunFrames(2);
    EXPECT_EQ(mine.results, std::vector<bool>{true});
    EXPECT_FALSE(controller.*GetParam().pending) << "called once, then cleared";
    EXPECT_TRUE(others.results.empty()) << "the other kinds' callbacks are left alone";

    // The slot is empty by now, so a further reward finds no callback to call.
    controller.OnRewardedVideoAdRewarded({});
    EXPECT_EQ(mine.results, std::vector<bool>{true}) << "a second reward calls nothing";
}

TEST_P(AdmobBannerRoutes, AVideoThatCannotBeShownAnswersFalseOnce) {
    AdmobBanner& controller = Controller();
    RunSeconds(1.0);
    // Set after the video has loaded, so it is the screen that fails the show and not a missing
    // video.
    busy = true;
    Heard mine;
    (controller.*GetParam().show)(mine.Callback());
    RunFrames(2);
    EXPECT_EQ(mine.results, std::vector<bool>{false});
    EXPECT_FALSE(controller.*GetParam().pending);
}

// The route's name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, AdmobBannerRoutes,
                         ::testing::Values(Route{"Continue", &AdmobBanner::showrewarded,
                                                 Kind::WatchAdsForContinue, &AdmobBanner::pendingCallback},
                                           Route{"Coins", &AdmobBanner::showcoinsReward, Kind::Coins,
                                                 &AdmobBanner::pendingCallback_coins},
                                           Route{"Store", &AdmobBanner::showshopReward, Kind::shop,
                                                 &AdmobBanner::pendingCallback_store}),
                         [](const ::testing::TestParamInfo<Route>& info) { return info.param.name; });

// Only one video is loaded and the coin advert takes it. The store advert then sets GameAds to
// shop, finds no video, answers false and empties its slot. When the coin video is watched, its
// reward follows GameAds to that empty slot, so neither callback hears it.
TEST_F(AdmobBannerTest, ACoinAdvertThenAStoreAdvertRoutesTheNextResultToTheStore) {
    AdmobBanner& controller = Controller();
    RunSeconds(1.0);
    Heard coins;
    Heard store;
    controller.showcoinsReward(coins.Callback());
    controller.showshopReward(store.Callback());
    EXPECT_EQ(controller.GameAds, Kind::shop);
    RunFrames(2);
    EXPECT_EQ(store.results, std::vector<bool>{false}) << "the second show found no video and failed";
    ASSERT_EQ(shown.size(), 1u);
    WatchToTheEnd(*shown[0]);
    RunFrames(2);
    EXPECT_TRUE(coins.results.empty()) << "the coin reward went where GameAds pointed";
    EXPECT_TRUE(controller.pendingCallback_coins) << "and the coin callback stays pending";
    EXPECT_EQ(store.results, std::vector<bool>{false});
}

TEST_F(AdmobBannerTest, AStoredCallbackIsReplacedByTheNextShowOfItsKind) {
    AdmobBanner& controller = Controller();
    RunSeconds(1.0);
    Heard first;
    Heard second;
    controller.showcoinsReward(first.Callback());
    ASSERT_EQ(shown.size(), 1u);
    shown[0]->FirstFrameShown();
    shown[0]->Closed();  // closed early: neither a reward nor a failure
    // Gives the controller time to load another video; without one the second show would answer
    // false.
    RunSeconds(1.0);
    EXPECT_TRUE(controller.pendingCallback_coins) << "a close without a result leaves the callback pending";
    controller.showcoinsReward(second.Callback());
    ASSERT_EQ(shown.size(), 2u);
    WatchToTheEnd(*shown[1]);
    RunFrames(2);
    EXPECT_TRUE(first.results.empty());
    EXPECT_EQ(second.results, std::vector<bool>{true});
}

// A network may tell of one showing's reward twice. The repeat must not pay the callback of a later
// advert: each showing is answered once, and a callback learns which showing it is paid for.
TEST_F(AdmobBannerTest, ARepeatedRewardOfAnEarlierShowingPaysNoLaterCallback) {
    AdmobBanner& controller = Controller();
    RunSeconds(1.0);
    std::vector<std::string> paidFor;
    // The showing's name can be read only while the callback runs, so it is taken down here and
    // not after the frames have run.
    auto paying = [&](bool rewarded) {
        if (rewarded) paidFor.push_back(controller.ResultShowing());
    };
    controller.showcoinsReward(paying);
    ASSERT_EQ(shown.size(), 1u);
    WatchToTheEnd(*shown[0]);
    RunSeconds(1.0);
    ASSERT_EQ(paidFor.size(), 1u);
    EXPECT_FALSE(paidFor[0].empty()) << "the showing is named";
    EXPECT_TRUE(controller.ResultShowing().empty()) << "named only while its callback runs";

    ASSERT_TRUE(controller.isloaded());
    controller.showcoinsReward(paying);
    // Sent while the second callback waits in the slot, the moment a repeat could be paid by
    // mistake. The last value names the first showing, already answered, and so the reward is
    // dropped.
    controller.OnRewardedVideoAdRewarded({kRewardedPlacementName, "Reward", 1, paidFor[0]});
    EXPECT_EQ(paidFor.size(), 1u) << "the repeat pays nothing";
    EXPECT_TRUE(controller.pendingCallback_coins) << "the second advert's callback still waits";
    ASSERT_EQ(shown.size(), 2u);
    WatchToTheEnd(*shown[1]);
    RunFrames(2);
    ASSERT_EQ(paidFor.size(), 2u);
    EXPECT_NE(paidFor[1], paidFor[0]);
    // Both counters stand at 2 after two watched videos, so the repeat was counted in neither.
    EXPECT_EQ(controller.Shown().rewarded, 2);
    EXPECT_EQ(controller.Shown().rewards, 2);
}

// Keeps the last title and message instead of showing them, and drops the closing callback. An
// empty value means the player was told nothing.
class RecordingDialog : public panels::InfoDialog {
public:
    std::optional<std::pair<std::string, std::string>> shown;
    void ShowAsInfo(const std::string& title, const std::string& message, std::function<void()>) override {
        shown = {title, message};
    }
};

// The controller is made without the fixture's helper, so its network is never set. The readiness
// check is given only the dialog and has to find the controller itself.
TEST_F(AdmobBannerTest, WithoutANetworkNothingIsReadyAndThePlayerIsTold) {
    auto& controller = Create("Adverts").AddComponent<AdmobBanner>();
    RunFrames(2);
    EXPECT_FALSE(controller.isloaded());
    RecordingDialog dialog;
    EXPECT_FALSE(RewardedVideoReady(&dialog));
    ASSERT_TRUE(dialog.shown);
    EXPECT_EQ(dialog.shown->first, "Advertisement");
    EXPECT_EQ(dialog.shown->second, "Ads Not Ready....Please Try Again Later");
    // The fixture's network was never handed over, so any call here would mean the controller had
    // reached it some other way.
    EXPECT_TRUE(network->calls.empty());
}

}  // namespace
}  // namespace monetisation
