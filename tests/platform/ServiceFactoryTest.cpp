#include "platform/ServiceFactory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <stdexcept>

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
    settings.kind = "network";
    try {
        const ServiceFactory factory(settings);
        FAIL() << "an unknown kind was accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("'network'"), std::string::npos) << error.what();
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

}  // namespace
}  // namespace platform
