#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/HeadlessEngine.h"
#include "engine/net/CurlHttpClient.h"
#include "platform/TempDir.h"
#include "platform/ads/AdScreen.h"
#include "platform/ads/HouseAdNetwork.h"
#include "platform/ads/VastFixture.h"

namespace monetisation::testing {

// Passes every call to the network it wraps and writes down its name, so a test can see which calls
// the game made and in which order while the real network does the work.
class CallLog : public platform::ads::AdNetwork {
public:
    explicit CallLog(std::unique_ptr<platform::ads::AdNetwork> inner) : inner_(std::move(inner)) {}
    std::vector<std::string> calls;

    void SetListener(platform::ads::AdListener* listener) override {
        calls.emplace_back(listener ? "SetListener" : "SetListener(none)");
        inner_->SetListener(listener);
    }
    void Init(const std::string& appKey) override {
        calls.push_back("Init " + appKey);
        inner_->Init(appKey);
    }
    void LoadInterstitial() override {
        calls.emplace_back("LoadInterstitial");
        inner_->LoadInterstitial();
    }
    bool IsInterstitialReady() const override { return inner_->IsInterstitialReady(); }
    void ShowInterstitial(const std::string& placementName) override {
        calls.push_back("ShowInterstitial " + placementName);
        inner_->ShowInterstitial(placementName);
    }
    bool IsRewardedVideoAvailable() const override { return inner_->IsRewardedVideoAvailable(); }
    void ShowRewardedVideo(const std::string& placementName) override {
        calls.push_back("ShowRewardedVideo " + placementName);
        inner_->ShowRewardedVideo(placementName);
    }

private:
    std::unique_ptr<platform::ads::AdNetwork> inner_;
};

// A headless engine with the house-ad network over a small inventory of its own: every advert an
// 8-second document around a real 8-second 360x640 clip with sound, interstitials skippable after
// `skipOffset`.
class AdvertFixture : public engine::testing::HeadlessEngine {
protected:
    explicit AdvertFixture(const std::string& skipOffset = "00:00:02") {
        const auto assets = dir.Path() / "assets";
        platform::ads::testing::WriteFile(assets / "ads" / "clip.mp4",
                                          platform::ads::testing::ClipBytes("ads/sky_stack.mp4"));
        for (const char* id : {"first", "second"})
            platform::ads::testing::WriteFile(
                assets / "ads" / (std::string(id) + ".xml"),
                platform::ads::testing::InLineVast(id, "clip.mp4", "track", "video/mp4", skipOffset));
        engine::CurlHttpClient::Options http;
        http.fileRoots = {assets};
        platform::ads::HouseAdNetwork::Options options;
        options.assetsDir = assets;
        options.cacheDir = dir.Path() / "cache";
        network = std::make_shared<CallLog>(std::make_unique<platform::ads::HouseAdNetwork>(
            engine_.mainThread, std::make_shared<engine::CurlHttpClient>(engine_.mainThread, http), adScreen,
            options));
    }

    void RunSeconds(double seconds) { RunFrames(static_cast<int>(std::lround(seconds * 60.0))); }

    platform::testing::TempDir dir;
    std::shared_ptr<platform::ads::AdScreen> adScreen = std::make_shared<platform::ads::AdScreen>();
    std::shared_ptr<CallLog> network;
};

}  // namespace monetisation::testing
