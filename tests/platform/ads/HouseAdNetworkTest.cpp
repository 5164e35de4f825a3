/*
 * Drives the house advert network from loading to the last tracking request, over a loopback HTTP
 * server and a temporary folder. A test serves or writes the advert documents, builds a network,
 * calls Init and settles the queue. A show hands an AdShowing to the fixture's player, which only
 * stores it, and the test then plays the viewer by calling its methods. Results are read in two
 * places: the server's request list for the tracking addresses, and the listener's log for the
 * order of events. Both are complete only after the queue has settled.
 */
#include "platform/ads/HouseAdNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "contract/CallProbe.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/net/LoopbackHttpServer.h"
#include "platform/TempDir.h"
#include "platform/ads/VastFixture.h"

namespace platform::ads {
namespace {

using engine::testing::LoopbackHttpServer;
using testing::InLineVast;
using testing::WrapperVast;

// Turns each callback into a short string, so that one comparison of the list checks order,
// repeats and absences together. Error details are dropped; tests check error codes through the
// requests the server received.
class EventLog : public AdListener {
public:
    std::vector<std::string> events;

    void OnInitializationCompleted() override { events.emplace_back("init completed"); }
    void OnInterstitialAdReady() override { events.emplace_back("interstitial ready"); }
    void OnInterstitialAdLoadFailed(const AdError&) override {
        events.emplace_back("interstitial load failed");
    }
    void OnInterstitialAdOpened() override { events.emplace_back("interstitial opened"); }
    void OnInterstitialAdShowSucceeded() override { events.emplace_back("interstitial shown"); }
    void OnInterstitialAdShowFailed(const AdError&) override {
        events.emplace_back("interstitial show failed");
    }
    void OnInterstitialAdClicked() override { events.emplace_back("interstitial clicked"); }
    void OnInterstitialAdClosed() override { events.emplace_back("interstitial closed"); }
    void OnRewardedVideoAvailabilityChanged(bool available) override {
        events.emplace_back(available ? "rewarded available" : "rewarded unavailable");
    }
    void OnRewardedVideoAdOpened() override { events.emplace_back("rewarded opened"); }
    void OnRewardedVideoAdStarted() override { events.emplace_back("rewarded started"); }
    void OnRewardedVideoAdEnded() override { events.emplace_back("rewarded ended"); }
    void OnRewardedVideoAdRewarded(const Placement& placement) override {
        events.push_back("rewarded at " + placement.name);
    }
    void OnRewardedVideoAdShowFailed(const AdError&) override { events.emplace_back("rewarded show failed"); }
    void OnRewardedVideoAdClicked(const Placement&) override { events.emplace_back("rewarded clicked"); }
    void OnRewardedVideoAdClosed() override { events.emplace_back("rewarded closed"); }
};

// A network over a real HTTP server on the loopback and a fresh folder, with an advert screen whose
// player only collects the showings, for the test to play them.
class HouseAdNetworkTest : public ::testing::Test {
protected:
    // The clip is served for each test, so a load fails on its media only where a document names
    // another address. The player takes the showing and plays nothing by itself.
    HouseAdNetworkTest() {
        server.SetReply("/clip.mp4", {200, testing::ClipBytes(), {}, {}});
        screen->SetPlayer([this](std::shared_ptr<AdShowing> showing) {
            shown.push_back(std::move(showing));
            return true;
        });
    }

    // An empty path leaves the ad server address empty, and the adverts then come from the assets
    // folder. The listener is a plain pointer to the fixture's log, which outlives the network
    // because tests hold the network as a local.
    std::unique_ptr<HouseAdNetwork> Network(const std::string& adServerPath) {
        HouseAdNetwork::Options options;
        options.assetsDir = dir.Path() / "assets";
        options.cacheDir = dir.Path() / "cache";
        options.adServerUrl = adServerPath.empty() ? "" : server.Url(adServerPath);
        // Short enough to keep the slow-server case quick: its reply is held back for 1200 ms,
        // four times this limit.
        options.loader.documentTimeout = std::chrono::milliseconds(300);
        auto network = std::make_unique<HouseAdNetwork>(queue, http, screen, options);
        network->SetListener(&log);
        return network;
    }
    std::string Track() const { return server.Url("/t"); }
    void Serve(const std::string& path, const std::string& body) {
        server.SetReply(path, {200, body, {}, {}});
    }
    // Call this before reading the log or counting requests; a count of 0 proves nothing while
    // work is still pending.
    void Settle() { platform::testing::Settle(queue); }
    // How often the server was asked for `path` (with its query).
    int Hits(const std::string& path) const {
        const auto requests = server.Requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                              [&](const auto& request) { return request.path == path; }));
    }
    // Finds addresses whose query varies: "/t/a/error" matches "/t/a/error?code=405" here, while
    // Hits compares the whole path and would not count it.
    int HitsUnder(const std::string& prefix) const {
        const auto requests = server.Requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const auto& request) {
            return request.path.starts_with(prefix);
        }));
    }
    // Everything a viewer does who watches to the end, tapping twice and reporting some positions twice.
    static void WatchToTheEnd(AdShowing& showing) {
        // The positions pass one quarter mark at a time. For a clip of 8 s they are 2.4 s (past
        // 2), 4.8 s (past 4) and 8 s (past 6 and at the end).
        const double length = showing.Creative().durationSeconds;
        showing.FirstFrameShown();
        showing.Reached(length * 0.3);
        showing.Reached(length * 0.3);
        showing.Clicked();
        showing.Reached(length * 0.6);
        showing.Clicked();
        showing.Reached(length);
        showing.Ended();
        showing.Closed();
        // The repeated close must change nothing: tests expect a single closed event.
        showing.Closed();
    }

    LoopbackHttpServer server{{}};
    platform::testing::TempDir dir;
    engine::MainThreadQueue queue;
    // The client is built from the queue, so the queue must be declared before it; it is then also
    // destroyed after it.
    std::shared_ptr<engine::HttpClient> http = std::make_shared<engine::CurlHttpClient>(queue);
    std::shared_ptr<AdScreen> screen = std::make_shared<AdScreen>();
    // Shares ownership of the showings, so they stay usable after the show call returns. The
    // newest is at the back.
    std::vector<std::shared_ptr<AdShowing>> shown;
    EventLog log;
};

TEST_F(HouseAdNetworkTest, AnInLineAdLoadsWithItsClipOnDiskAndEachShowingTellsEveryAddressOnce) {
    Serve("/vast", InLineVast("a", server.Url("/clip.mp4"), Track()));
    auto network = Network("/vast");
    EXPECT_FALSE(network->IsRewardedVideoAvailable());
    // Init loads a rewarded video by itself, which is why no load call follows; interstitials need
    // LoadInterstitial.
    network->Init("key");
    Settle();
    ASSERT_TRUE(network->IsRewardedVideoAvailable());
    EXPECT_EQ(log.events, (std::vector<std::string>{"init completed", "rewarded available"}));

    for (int showing = 1; showing <= 2; ++showing) {
        log.events.clear();
        network->ShowRewardedVideo("Coins");
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(showing));
        const AdCreative& creative = shown.back()->Creative();
        EXPECT_EQ(creative.clickThrough, "https://store.example/a");
        EXPECT_EQ(creative.durationSeconds, 8.0);
        ASSERT_TRUE(std::filesystem::is_regular_file(creative.mediaFile));
        EXPECT_EQ(std::filesystem::file_size(creative.mediaFile), testing::ClipBytes().size());
        EXPECT_TRUE(creative.mediaFile.string().starts_with((dir.Path() / "cache").string()));
        WatchToTheEnd(*shown.back());
        Settle();

        // The server's list is never cleared, so counts add up over the rounds: each address has 1
        // request after the first showing and 2 after the second. The two taps of a showing make
        // only one click request.
        for (const char* event :
             {"impression", "start", "firstQuartile", "midpoint", "thirdQuartile", "complete", "click"})
            EXPECT_EQ(Hits(std::string("/t/a/") + event), showing) << event << " in showing " << showing;
        EXPECT_EQ(Hits("/t/a/skip") + Hits("/t/a/closeLinear"), 0) << "watched to the end";
        EXPECT_EQ(HitsUnder("/t/a/error"), 0);
        // The listener, unlike the click address, hears of both taps. The reward comes after the
        // end and before the close, and the last event shows that the next advert has been loaded.
        EXPECT_EQ(log.events,
                  (std::vector<std::string>{"rewarded unavailable", "rewarded opened", "rewarded started",
                                            "rewarded clicked", "rewarded clicked", "rewarded ended",
                                            "rewarded at Coins", "rewarded closed", "rewarded available"}));
    }
    EXPECT_EQ(Hits("/clip.mp4"), 1) << "a clip on disk is not fetched again";
    // Init asks for one document and each of the two finished showings for another, which makes 3.
    EXPECT_EQ(Hits("/vast"), 3) << "one document per advert";
}

TEST_F(HouseAdNetworkTest, WrappersAreFollowedAndEveryLevelIsTold) {
    Serve("/w1", WrapperVast("w1", server.Url("/w2"), Track()));
    // A relative address is resolved against the document that names it: "inline" in /w2 leads to
    // /inline, and "clip.mp4" there leads to /clip.mp4.
    Serve("/w2", WrapperVast("w2", "inline", Track()));
    Serve("/inline", InLineVast("in", "clip.mp4", Track()));
    auto network = Network("/w1");
    network->Init("key");
    network->LoadInterstitial();
    Settle();
    ASSERT_TRUE(network->IsInterstitialReady());
    log.events.clear();

    network->ShowInterstitial("DefaultInterstitial");
    EXPECT_FALSE(network->IsInterstitialReady());
    ASSERT_EQ(shown.size(), 1u);
    WatchToTheEnd(*shown.back());
    Settle();
    // Init has also loaded a rewarded video through the same wrappers, but it is never shown. A
    // count of 1 therefore also proves that loading alone sends no impression.
    for (const char* level : {"w1", "w2", "in"}) {
        for (const char* event : {"impression", "start", "complete"})
            EXPECT_EQ(Hits(std::string("/t/") + level + "/" + event), 1) << level << " " << event;
    }
    EXPECT_EQ(Hits("/t/in/click"), 1);
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"interstitial opened", "interstitial shown", "interstitial clicked",
                                        "interstitial clicked", "interstitial closed"}));
}

TEST_F(HouseAdNetworkTest, AnEarlyCloseIsASkipFromTheSkipOffsetOnAndACloseBeforeIt) {
    Serve("/vast", InLineVast("a", "/clip.mp4", Track(), "video/mp4", "00:00:02"));
    auto network = Network("/vast");
    network->Init("key");
    // With the skip offset at 2 s, the close at 2.5 s gives the one skip and the close at 1.0 s
    // the one closeLinear.
    const std::vector<double> closedAt = {2.5, 1.0};
    for (const double seconds : closedAt) {
        // A shown interstitial is used up, so each round loads its own.
        network->LoadInterstitial();
        Settle();
        ASSERT_TRUE(network->IsInterstitialReady());
        network->ShowInterstitial("DefaultInterstitial");
        ASSERT_FALSE(shown.empty());
        AdShowing& showing = *shown.back();
        // The offset itself counts as reached: 1.9 s is too early, 2.0 s is enough.
        EXPECT_FALSE(showing.Closable(1.9));
        EXPECT_TRUE(showing.Closable(2.0));
        showing.FirstFrameShown();
        showing.Reached(seconds);
        // A close is acted on even where Closable answers false, as at 1.0 s; that is how
        // closeLinear comes about.
        showing.Closed();
        Settle();
    }
    EXPECT_EQ(Hits("/t/a/skip"), 1);
    EXPECT_EQ(Hits("/t/a/closeLinear"), 1);
    EXPECT_EQ(Hits("/t/a/firstQuartile"), 1) << "2.5 s of 8 passed the first quartile; 1 s did not";
    EXPECT_EQ(Hits("/t/a/midpoint") + Hits("/t/a/complete"), 0);
    EXPECT_EQ(Hits("/t/a/impression"), 2);
}

TEST_F(HouseAdNetworkTest, ARewardedVideoClosesOnlyAtItsEndAndAFailedPlayRewardsNothing) {
    Serve("/vast", InLineVast("a", "/clip.mp4", Track(), "video/mp4", "00:00:01"));
    auto network = Network("/vast");
    network->Init("key");
    Settle();
    network->ShowRewardedVideo("Coins");
    ASSERT_EQ(shown.size(), 1u);
    // 7.0 s is far past the 1 s offset yet short of the clip's 8 s.
    EXPECT_FALSE(shown.back()->Closable(7.0)) << "a rewarded video ignores the skip offset";
    // Cleared after the show, yet "rewarded unavailable" is still expected below, because that
    // event reaches the listener later than the show call.
    log.events.clear();
    shown.back()->Failed(VastErrorCode::MediaUnplayable, "cannot decode");
    // An end reported after a failure must be ignored, or the viewer would be rewarded for a video
    // that never played.
    shown.back()->Ended();
    Settle();
    EXPECT_EQ(Hits("/t/a/error?code=405"), 1);
    EXPECT_EQ(Hits("/t/a/impression") + Hits("/t/a/complete"), 0) << "nothing shows after a failure";
    // No opened or closed event appears, as the failure came before the first frame. The final
    // event shows that an advert is ready again.
    EXPECT_EQ(log.events, (std::vector<std::string>{"rewarded unavailable", "rewarded show failed",
                                                    "rewarded available"}));
}

TEST_F(HouseAdNetworkTest, TheInventoryIsTakenInTurnSkippingABrokenDocumentAndNeedsNoDownload) {
    testing::StockInventory(dir.Path() / "assets", {"a", "b"});
    // The document breaks off inside its Ad element. Its turn comes after a and b.
    testing::WriteFile(dir.Path() / "assets" / "ads" / "c.xml", "<VAST version=\"4.2\"><Ad>");
    auto network = Network("");
    network->Init("key");
    network->LoadInterstitial();
    Settle();
    ASSERT_TRUE(network->IsRewardedVideoAvailable());
    ASSERT_TRUE(network->IsInterstitialReady());
    network->ShowRewardedVideo("Coins");
    // Init took a for the rewarded video and the first interstitial took b. The next load meets c,
    // passes over it and starts again at a.
    network->ShowInterstitial("DefaultInterstitial");
    network->LoadInterstitial();
    Settle();
    network->ShowInterstitial("DefaultInterstitial");
    std::vector<std::string> ids;
    for (const auto& showing : shown) {
        ids.push_back(showing->Creative().adId);
        // The clip is played from the assets folder itself and not from a copy, so the cache
        // folder need not even exist.
        EXPECT_EQ(showing->Creative().mediaFile, dir.Path() / "assets" / "ads" / "clip.mp4");
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "a"})) << "c is broken and passed over";
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "cache"));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HouseAdNetworkTest, WithoutAPlayerOnScreenAShowFailsAndTheAdvertStaysLoaded) {
    Serve("/vast", InLineVast("a", "/clip.mp4", Track()));
    auto network = Network("/vast");
    network->Init("key");
    Settle();
    // The player is removed only after the advert has loaded, so the failure can come from the
    // show alone.
    screen->SetPlayer(nullptr);
    log.events.clear();
    network->ShowRewardedVideo("Coins");
    Settle();
    // The missing "rewarded unavailable" matters: a show that finds no player must not use up the
    // advert.
    EXPECT_EQ(log.events, std::vector<std::string>{"rewarded show failed"});
    EXPECT_TRUE(network->IsRewardedVideoAvailable());
    EXPECT_EQ(Hits("/t/a/impression"), 0);
}

// What the server holds for one advert that cannot load, and the error address that must hear of it.
struct Unfilled {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // A function and not ready-made replies, because the documents contain the server's address
    // and the parameters are built before a test has its server.
    std::function<void(LoopbackHttpServer&)> serve;
    // Requested once per load; empty when the advert named no error address.
    std::string errorPath;
};

class HouseAdNetworkNoFill : public HouseAdNetworkTest, public ::testing::WithParamInterface<Unfilled> {};

TEST_P(HouseAdNetworkNoFill, EachLoadFailsOnceAndTellsTheErrorAddressOnce) {
    // The replies must be in place before Init, which starts the rewarded load.
    GetParam().serve(server);
    auto network = Network("/vast");
    network->Init("key");
    Settle();
    EXPECT_FALSE(network->IsRewardedVideoAvailable());
    const std::string& errorPath = GetParam().errorPath;
    // Without a known error address there is nothing to count, and only the load results are
    // checked.
    if (!errorPath.empty()) {
        EXPECT_EQ(Hits(errorPath), 1) << "the rewarded load";
    }

    // Drops what Init logged, so that the list compared below belongs to the interstitial load
    // alone.
    log.events.clear();
    network->LoadInterstitial();
    Settle();
    EXPECT_EQ(log.events, std::vector<std::string>{"interstitial load failed"});
    EXPECT_FALSE(network->IsInterstitialReady());
    if (!errorPath.empty()) {
        EXPECT_EQ(Hits(errorPath), 2) << "and the interstitial load";
    }
    // Looks for tracking requests other than errors; fetches of documents and clips lie outside
    // /t/ and are left out.
    const auto requests = server.Requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const auto& request) {
                                return request.path.starts_with("/t/") &&
                                       request.path.find("/error?code=") == std::string::npos;
                            }),
              0)
        << "an advert that never loaded tells nothing but its error";

    // With nothing loaded, neither show may hand the player a showing.
    network->ShowRewardedVideo("Coins");
    network->ShowInterstitial("DefaultInterstitial");
    EXPECT_TRUE(shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Documents, HouseAdNetworkNoFill,
    ::testing::Values(
        Unfilled{"AnEmptyVastWithAnError",
                 [](LoopbackHttpServer& s) {
                     // The document is well formed and has no advert, but names an error address
                     // at its top level. The first bracket after ERRORCODE closes the placeholder,
                     // which is replaced by 303; the next two belong to the end of the CDATA
                     // section.
                     s.SetReply("/vast", {200,
                                          "<VAST version=\"4.2\"><Error><![CDATA[" + s.Url("/t/root/error") +
                                              "?code=[ERRORCODE]]]></Error></VAST>",
                                          {},
                                          {}});
                 },
                 "/t/root/error?code=303"},
        Unfilled{"BrokenXml",
                 [](LoopbackHttpServer& s) {
                     // The text ends before any error address is named, so nobody can be told.
                     s.SetReply("/vast", {200, "<VAST version=\"4.2\"><Ad><InLine>", {}, {}});
                 },
                 ""},
        Unfilled{"AServerError",
                 [](LoopbackHttpServer& s) {
                     s.SetReply("/vast", {500, "busy", {}, {}});
                 },
                 ""},
        Unfilled{"BrokenXmlBehindAWrapper",
                 [](LoopbackHttpServer& s) {
                     // The wrapper was read in full, so its error address is known and hears of
                     // the broken document behind it.
                     s.SetReply("/vast", {200, WrapperVast("w", "/broken", s.Url("/t")), {}, {}});
                     s.SetReply("/broken", {200, "<VAST", {}, {}});
                 },
                 "/t/w/error?code=100"},
        Unfilled{"AnEmptyVastBehindAWrapper",
                 [](LoopbackHttpServer& s) {
                     // Differs from the case above in that the inner document is well formed and
                     // merely empty, which gives 303 in place of 100.
                     s.SetReply("/vast", {200, WrapperVast("w", "/empty", s.Url("/t")), {}, {}});
                     s.SetReply("/empty", {200, "<VAST version=\"4.2\"/>", {}, {}});
                 },
                 "/t/w/error?code=303"},
        Unfilled{"MissingMedia",
                 [](LoopbackHttpServer& s) {
                     // No reply is set up for /gone.mp4, so the document is read without trouble
                     // and only the clip fails.
                     s.SetReply("/vast", {200, InLineVast("a", s.Url("/gone.mp4"), s.Url("/t")), {}, {}});
                 },
                 "/t/a/error?code=401"},
        Unfilled{"NoMp4Media",
                 [](LoopbackHttpServer& s) {
                     // There is no reply for /clip.webm either, yet the code is 403 and not 401:
                     // the media type is judged before a download is tried.
                     s.SetReply(
                         "/vast",
                         {200, InLineVast("a", s.Url("/clip.webm"), s.Url("/t"), "video/webm"), {}, {}});
                 },
                 "/t/a/error?code=403"},
        Unfilled{"SixWrappersDeep",
                 [](LoopbackHttpServer& s) {
                     // The chain is /vast (w0), then /w1 to /w5, which makes six wrappers, and
                     // only then the advert at /w6. That advert is a good one, so the depth alone
                     // makes the load fail, and the outermost wrapper is told.
                     s.SetReply("/vast", {200, WrapperVast("w0", "/w1", s.Url("/t")), {}, {}});
                     for (int i = 1; i <= 5; ++i)
                         s.SetReply(
                             "/w" + std::to_string(i),
                             {200,
                              WrapperVast("w" + std::to_string(i), "/w" + std::to_string(i + 1), s.Url("/t")),
                              {},
                              {}});
                     s.SetReply("/w6", {200, InLineVast("a", "/clip.mp4", s.Url("/t")), {}, {}});
                 },
                 "/t/w0/error?code=302"},
        Unfilled{"ASlowServerBehindAWrapper",
                 [](LoopbackHttpServer& s) {
                     // The document behind the wrapper would load if waited for, but its 1200 ms
                     // delay exceeds the fixture's 300 ms document timeout, which gives 301.
                     s.SetReply("/vast", {200, WrapperVast("w", "/slow", s.Url("/t")), {}, {}});
                     s.SetReply("/slow", {200,
                                          InLineVast("a", "/clip.mp4", s.Url("/t")),
                                          std::chrono::milliseconds(1200),
                                          {}});
                 },
                 "/t/w/error?code=301"}),
    [](const ::testing::TestParamInfo<Unfilled>& info) { return info.param.name; });

}  // namespace
}  // namespace platform::ads
