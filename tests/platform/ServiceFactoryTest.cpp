#include "platform/ServiceFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "engine/net/LoopbackHttpServer.h"
#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/accounts/EmbeddedAccountService.h"
#include "platform/backend/BackendServer.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"

namespace platform {
namespace {

class ServiceFactoryTest : public ::testing::Test {
protected:
    ServiceSettings Settings() const {
        ServiceSettings settings;
        settings.dataDir = dir.Path() / "data";
        settings.assetsDir = dir.Path() / "assets";
        settings.titleId = "PILLAR";
        return settings;
    }
    engine::DownloadResult Fetch(engine::Downloader& downloader, const std::string& url) {
        std::optional<engine::DownloadResult> result;
        downloader.Get(url, [&](const engine::DownloadResult& done) { result = done; });
        testing::PumpUntil(queue, [&] { return result.has_value(); });
        return result.value_or(engine::DownloadResult{});
    }

    testing::TempDir dir;
    engine::MainThreadQueue queue;
};

TEST_F(ServiceFactoryTest, AnUnknownKindIsRefusedByName) {
    ServiceSettings settings = Settings();
    settings.kind = "cloud";
    try {
        const ServiceFactory factory(settings);
        FAIL() << "an unknown kind was accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("'cloud'"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(ServiceFactory::KnownKind("embedded"));
    EXPECT_EQ(ServiceSettings{}.kind, ServiceFactory::kKinds.front());
}

TEST_F(ServiceFactoryTest, TheEmbeddedServicesKeepTheirFilesInTheDataFolderAndReadOnlyTheAssets) {
    std::filesystem::create_directories(dir.Path() / "assets");
    std::ofstream(dir.Path() / "assets" / "icon.png") << "icon";
    std::ofstream(dir.Path() / "secret.txt") << "secret";
    ServiceSet services = ServiceFactory(Settings()).Build(queue);
    ASSERT_TRUE(services.backend && services.documents && services.accounts && services.social &&
                services.ads && services.downloader);
    auto signIn = testing::Await<backend::LoginResult>(queue, [&](auto onSuccess, auto onFailure) {
        services.backend->LoginWithAndroidDeviceID({"PILLAR", "device-1", true, {}}, onSuccess, onFailure);
    });
    ASSERT_TRUE(signIn.value) << signIn.error->ErrorMessage;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data" / backend::BackendServer::kFileName));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data" / docdb::EmbeddedDocumentDatabase::kFileName));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data" / accounts::EmbeddedAccountService::kFileName));
    EXPECT_TRUE(Fetch(*services.downloader, "file://" + (dir.Path() / "assets" / "icon.png").string()).Ok());
    EXPECT_FALSE(Fetch(*services.downloader, "file://" + (dir.Path() / "secret.txt").string()).Ok());
}

TEST_F(ServiceFactoryTest, EachServiceGetsItsOwnFaults) {
    std::filesystem::create_directories(dir.Path() / "assets");
    std::ofstream(dir.Path() / "assets" / "icon.png") << "icon";
    ServiceSettings settings = Settings();
    settings.downloadFaults.failureShare = 1.0;
    settings.documentFaults.lostReplyShare = 1.0;
    settings.socialFaults.failureShare = 1.0;
    ServiceSet services = ServiceFactory(settings).Build(queue);

    EXPECT_EQ(Fetch(*services.downloader, "file://" + (dir.Path() / "assets" / "icon.png").string()).error,
              "service unavailable (injected fault)");
    auto read = testing::Await<docdb::DocumentSnapshot>(queue, [&](auto onSuccess, auto onFailure) {
        services.documents->Get("PlayerId", "p", onSuccess, onFailure);
    });
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->ErrorMessage, "service unavailable: the reply was lost (injected fault)");
    auto signIn = testing::Await<backend::LoginResult>(queue, [&](auto onSuccess, auto onFailure) {
        services.backend->LoginWithAndroidDeviceID({"PILLAR", "device-1", true, {}}, onSuccess, onFailure);
    });
    EXPECT_TRUE(signIn.value) << "the backend has no faults";
    std::optional<social::GraphResult> graph;
    services.social->GraphGet("/me", [&](const social::GraphResult& result) { graph = result; });
    testing::PumpUntil(queue, [&] { return graph.has_value(); });
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->error, "service unavailable (injected fault)");
}

// Listens for whether a rewarded video became available, as the advert controller does.
class Availability : public ads::AdListener {
public:
    bool available = false;
    void OnRewardedVideoAvailabilityChanged(bool now) override { available = now; }
};

std::string ReadAsset(const std::string& name) {
    std::ifstream file(std::filesystem::path(PILLARHOP_ASSETS_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(ServiceFactoryTest, TheAdNetworkPlaysTheHouseAdvertsShippedWithTheGame) {
    ServiceSettings settings = Settings();
    settings.assetsDir = PILLARHOP_ASSETS_DIR;
    ServiceSet services = ServiceFactory(settings).Build(queue);
    std::shared_ptr<ads::AdShowing> shown;
    services.adScreen->SetPlayer([&](std::shared_ptr<ads::AdShowing> showing) {
        shown = std::move(showing);
        return true;
    });
    Availability listener;
    services.ads->SetListener(&listener);
    services.ads->Init("app-key");
    testing::PumpUntil(queue, [&] { return listener.available; });
    ASSERT_TRUE(services.ads->IsRewardedVideoAvailable());
    services.ads->ShowRewardedVideo("DefaultRewardedVideo");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Creative().mediaFile.parent_path(), std::filesystem::path(PILLARHOP_ASSETS_DIR) / "ads");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "data" / ServiceFactory::kAdCacheFolder))
        << "the shipped clips are played where they are";
}

TEST_F(ServiceFactoryTest, AnAdServerReplacesTheInventoryAndHearsTheRelativeTracking) {
    engine::testing::LoopbackHttpServer server(
        {{"/ads/sky_stack.xml", {200, ReadAsset("ads/sky_stack.xml"), {}, {}}},
         {"/ads/sky_stack.mp4", {200, ReadAsset("ads/sky_stack.mp4"), {}, {}}}});
    ServiceSettings settings = Settings();
    settings.adServerUrl = server.Url("/ads/sky_stack.xml");
    ServiceSet services = ServiceFactory(settings).Build(queue);
    std::shared_ptr<ads::AdShowing> shown;
    services.adScreen->SetPlayer([&](std::shared_ptr<ads::AdShowing> showing) {
        shown = std::move(showing);
        return true;
    });
    Availability listener;
    services.ads->SetListener(&listener);
    services.ads->Init("app-key");
    testing::PumpUntil(queue, [&] { return listener.available; });
    services.ads->ShowRewardedVideo("DefaultRewardedVideo");
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->Creative().mediaFile.string().starts_with(
        (dir.Path() / "data" / ServiceFactory::kAdCacheFolder).string()));
    shown->FirstFrameShown();
    std::vector<std::string> paths;
    testing::PumpUntil(queue, [&] {
        paths.clear();
        for (const auto& request : server.Requests()) paths.push_back(request.path);
        return paths.size() >= 4;
    });
    ASSERT_EQ(paths.size(), 4u);
    // The two tracking requests travel side by side, in either order.
    std::sort(paths.begin() + 2, paths.end());
    EXPECT_TRUE(paths[2].starts_with("/ads/track/impression?ad=sky-stack&cb=")) << paths[2];
    EXPECT_EQ(paths[2].size(), std::string("/ads/track/impression?ad=sky-stack&cb=12345678").size())
        << "the cache buster is filled in";
    EXPECT_EQ(paths[3], "/ads/track/start?ad=sky-stack");
}

}  // namespace
}  // namespace platform
