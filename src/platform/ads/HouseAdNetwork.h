#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/HttpClient.h"
#include "platform/ads/AdLoader.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdNotifier.h"
#include "platform/ads/AdScreen.h"
#include "platform/ads/AdShowing.h"
#include "platform/ads/AdTracker.h"
#include "platform/ads/MediaCache.h"
#include "platform/ads/ShowingIds.h"

namespace platform::ads {

// The game's own ad network: VAST video adverts, from the house inventory shipped with the game (every
// `.xml` document in the assets' `ads` folder, taken in turn by name) or, when an ad server is named,
// from that server, one document per advert. It keeps one interstitial (loaded on request) and one
// rewarded video (loaded on start, and again after each showing or a request that found none). An
// advert is ready once its document is read and its clip is on disk; it is shown through the advert
// screen, whose player reports back (AdShowing), and tracked as its document asks.
class HouseAdNetwork : public AdNetwork {
public:
    static constexpr const char* kInventoryFolder = "ads";
    static constexpr const char* kNoPlayer = "no advert player is on screen";
    static constexpr const char* kRewardName = "Reward";

    struct Options {
        // The inventory is read from here, and clips on file addresses only from below it.
        std::filesystem::path assetsDir;
        // Downloaded clips are kept here.
        std::filesystem::path cacheDir;
        // When set, every advert is asked of this address instead of the inventory.
        std::string adServerUrl;
        AdLoader::Options loader;
        std::chrono::milliseconds mediaTimeout{30000};
    };

    HouseAdNetwork(engine::MainThreadQueue& queue, const std::shared_ptr<engine::HttpClient>& http,
                   std::shared_ptr<AdScreen> screen, Options options);
    ~HouseAdNetwork() override;

    void SetListener(AdListener* listener) override { notifier_.SetListener(listener); }
    void Init(const std::string& appKey) override;

    void LoadInterstitial() override;
    bool IsInterstitialReady() const override { return interstitial_.ad.has_value(); }
    void ShowInterstitial(const std::string& placementName) override;

    bool IsRewardedVideoAvailable() const override { return rewarded_.ad.has_value(); }
    void ShowRewardedVideo(const std::string& placementName) override;

private:
    struct Slot {
        explicit Slot(AdFormat kind) : format(kind) {}
        AdFormat format;
        std::optional<AdCreative> ad;
        bool loading = false;
        // Interstitial loads asked for and not yet answered.
        int waiting = 0;
    };

    // Where adverts are asked of, in turn: the ad server's address, or the inventory's documents as files.
    std::vector<std::string> Sources() const;
    void Fill(Slot& slot);
    void Try(Slot& slot, std::size_t attemptsLeft);
    void Filled(Slot& slot, AdLoader::Result result, std::size_t attemptsLeft);
    // Starts a showing of the slot's advert, or answers why it cannot.
    void Show(Slot& slot, const std::string& placementName);
    void Heard(AdShowing::Event event, const AdShowing& showing);
    void ShowFailed(AdFormat format, const AdError& error);

    AdNotifier notifier_;
    std::shared_ptr<AdScreen> screen_;
    const Options options_;
    std::shared_ptr<AdTracker> tracker_;
    MediaCache media_;
    AdLoader loader_;
    bool initialized_ = false;
    std::vector<std::string> sources_;
    std::size_t nextSource_ = 0;
    Slot interstitial_{AdFormat::Interstitial};
    Slot rewarded_{AdFormat::RewardedVideo};
    ShowingIds showingIds_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::ads
