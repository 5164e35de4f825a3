/*
 * Builds whole sets of services from settings and checks that each service is wired to the right
 * files, faults, clock, addresses and neighbours. A test adjusts a copy of the base settings, lets
 * ServiceFactory validate them and build the set on the shared queue, then makes calls whose
 * answers arrive while that queue is pumped. The embedded tests keep their state in a temporary
 * folder; the network test talks to a local server and is skipped when none can be started. The
 * social tests add a fixed, movable clock and a dialog that answers with a chosen name. Calls to
 * the backend act for whichever player signed in last, so the order of sign-ins matters.
 */
#include "platform/ServiceFactory.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

#include "contract/CallProbe.h"
#include "contract/LocalServer.h"
#include "engine/net/LoopbackHttpServer.h"
#include "platform/ServiceAwait.h"
#include "platform/TempDir.h"
#include "platform/accounts/EmbeddedAccountService.h"
#include "platform/backend/BackendServer.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"
#include "platform/network/DeviceAccountFile.h"
#include "platform/social/SocialDatabase.h"

namespace platform {
namespace {

class ServiceFactoryTest : public ::testing::Test {
protected:
    // Both folders are only named here, not created. A test that needs an asset has to make the
    // assets folder itself.
    ServiceSettings Settings() const {
        ServiceSettings settings;
        settings.dataDir = dir.Path() / "data";
        settings.assetsDir = dir.Path() / "assets";
        settings.titleId = "PILLAR";
        return settings;
    }
    // Turns the callback download into a blocking one by pumping the queue. If no answer comes
    // before the pump gives up, a default result is returned.
    engine::DownloadResult Fetch(engine::Downloader& downloader, const std::string& url) {
        std::optional<engine::DownloadResult> result;
        downloader.Get(url, [&](const engine::DownloadResult& done) { result = done; });
        testing::PumpUntil(queue, [&] { return result.has_value(); });
        return result.value_or(engine::DownloadResult{});
    }

    // Members are destroyed in reverse order, and a service set built later goes before both, so
    // the queue and the folder outlive the services using them.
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
        // The message must quote the rejected kind, so that a wrong setting can be recognised from
        // the error alone.
        EXPECT_NE(std::string(error.what()).find("'cloud'"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(ServiceFactory::KnownKind("embedded"));
    // Settings left at their defaults must name the first entry of the list of kinds, so
    // reordering that list without changing the default fails here.
    EXPECT_EQ(ServiceSettings{}.kind, ServiceFactory::kKinds.front());
}

TEST_F(ServiceFactoryTest, TheEmbeddedServicesKeepTheirFilesInTheDataFolderAndReadOnlyTheAssets) {
    std::filesystem::create_directories(dir.Path() / "assets");
    std::ofstream(dir.Path() / "assets" / "icon.png") << "icon";
    // This file lies one level above the assets folder. The downloader must refuse it even though
    // it exists and can be read, while the icon inside the folder comes through.
    std::ofstream(dir.Path() / "secret.txt") << "secret";
    ServiceSet services = ServiceFactory(Settings()).Build(queue);
    ASSERT_TRUE(services.backend && services.documents && services.accounts && services.social &&
                services.ads && services.downloader);
    // The title in the request matches the one in Settings(). The sign-in also shows that the
    // backend works before its file is looked for.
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
    // The icon really exists, so the failed download below can come from the injected fault alone
    // and not from a missing file.
    std::ofstream(dir.Path() / "assets" / "icon.png") << "icon";
    ServiceSettings settings = Settings();
    // A share of 1.0 makes a fault certain, so nothing here depends on chance. The documents get a
    // different kind of fault from the other two, and its different message proves that the
    // settings were not mixed up between services.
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
    // The backend's faults are left at their defaults, so a success here shows that the faults of
    // its neighbours do not leak into it.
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

// The players of one machine as the embedded services see them: each signs in to the backend with a
// device and to the social network through its sign-in dialog, answered here with a queued name.
class SocialServices : public ServiceFactoryTest {
protected:
    // The queue and the folder belong to the base class and so exist before this initialiser runs.
    // The clock has to be in the settings before Build, since the services take it from there.
    SocialServices() : services(ServiceFactory(WithClock(Settings(), offset)).Build(queue)) {
        services.socialDialogs->SetSignInDialog(
            [this](const std::vector<std::string>&, const social::SocialDialogs::SignInAnswered& answered) {
                // The dialog answers at once, inside the call that opens it, with whatever name
                // was set last. SocialToken therefore sets the name before it starts the sign-in.
                answered({false, nextName});
                return true;
            });
    }
    // Signs the social provider in as `name` and returns the token.
    std::string SocialToken(const std::string& name) {
        nextName = name;
        std::optional<social::LoginResult> login;
        services.social->LogInWithReadPermissions({"public_profile"},
                                                  [&](const social::LoginResult& result) { login = result; });
        testing::PumpUntil(queue, [&] { return login.has_value(); });
        EXPECT_TRUE(login && login->accessToken) << (login ? login->error : "no reply");
        // A failed sign-in has already been reported by the expectation, and the empty string lets
        // the test carry on to its own checks.
        return login && login->accessToken ? login->accessToken->tokenString : "";
    }
    // T is deduced from the success callback of the given method, so callers don't repeat the
    // answer type. They do have to name the request type, because a bare braced list cannot be
    // deduced.
    template <class T, class Request>
    testing::Answer<T> Ask(void (backend::GameBackend::*operation)(const Request&, SuccessCallback<T>,
                                                                   FailureCallback),
                           const Request& request) {
        // The raw pointer is needed because the standard smart pointers have no operator for
        // calling through a pointer to member.
        return testing::Await<T>(queue, [&](auto onSuccess, auto onFailure) {
            (services.backend.get()->*operation)(request, onSuccess, onFailure);
        });
    }
    // Leaves the new player signed in, so later Ask calls act for this device. The name and the
    // trophies are sent after the sign-in for the same reason. The device id doubles as the
    // display name, which lets leaderboard rows be matched to devices.
    backend::LoginResult Device(const std::string& device, std::int32_t trophies) {
        auto login = Ask(&backend::GameBackend::LoginWithAndroidDeviceID,
                         backend::LoginWithAndroidDeviceIDRequest{"PILLAR", device, true, {}});
        EXPECT_TRUE(login.value);
        EXPECT_TRUE(Ask(&backend::GameBackend::UpdateUserTitleDisplayName,
                        backend::UpdateUserTitleDisplayNameRequest{device})
                        .value);
        EXPECT_TRUE(Ask(&backend::GameBackend::UpdatePlayerStatistics,
                        backend::UpdatePlayerStatisticsRequest{{{"Trophies", trophies}}})
                        .value);
        return login.value.value_or(backend::LoginResult{});
    }
    static std::string Refusal(const std::optional<ServiceError>& error) {
        return error ? error->Error : "accepted";
    }
    static ServiceSettings WithClock(ServiceSettings settings,
                                     std::shared_ptr<std::atomic<std::int64_t>> offset) {
        // Time stands still at 500,000 hours after the epoch, which is 1,800,000,000 seconds,
        // until a test moves the offset. The closure holds its own share of the offset, and the
        // atomic lets it be read on another thread while the test changes it.
        settings.socialClock = [offset = std::move(offset)] {
            return std::chrono::system_clock::time_point(std::chrono::hours(500000)) +
                   std::chrono::milliseconds(offset->load());
        };
        return settings;
    }

    // How far the social network's clock has been moved on.
    std::shared_ptr<std::atomic<std::int64_t>> offset = std::make_shared<std::atomic<std::int64_t>>(0);
    // Must stay declared after the offset: members are initialised in order of declaration, and
    // the constructor passes the offset on while it builds this set.
    ServiceSet services;
    std::string nextName;
};

TEST_F(SocialServices, TheBackendBelievesOnlyTheProvidersLiveTokensAndKeepsEachIdentityToOnePlayer) {
    const std::string ann = SocialToken("Ann");
    const auto annPlayer = Device("device-ann", 10);
    // One extra character makes a real token unknown, so the backend has to check the token with
    // the provider and not merely look at its form.
    EXPECT_EQ(Refusal(Ask(&backend::GameBackend::LinkFacebookAccount,
                          backend::LinkFacebookAccountRequest{ann + "0", false})
                          .error),
              "InvalidFacebookToken");
    EXPECT_EQ(Refusal(Ask(&backend::GameBackend::LoginWithFacebook,
                          backend::LoginWithFacebookRequest{"PILLAR", "Ann", true, {}})
                          .error),
              "InvalidFacebookToken")
        << "a name is not a token";
    const auto linked =
        Ask(&backend::GameBackend::LinkFacebookAccount, backend::LinkFacebookAccountRequest{ann, false});
    EXPECT_TRUE(linked.value) << linked.error->ErrorMessage;

    // Signs a second player in, so the next link request comes from someone other than the owner
    // of the identity and has to be refused.
    Device("device-other", 5);
    EXPECT_EQ(Refusal(Ask(&backend::GameBackend::LinkFacebookAccount,
                          backend::LinkFacebookAccountRequest{ann, false})
                          .error),
              "LinkedAccountAlreadyClaimed");
    // The other device's player is signed in at this moment, yet the token must lead back to the
    // player it was linked to.
    const auto viaSocial = Ask(&backend::GameBackend::LoginWithFacebook,
                               backend::LoginWithFacebookRequest{"PILLAR", ann, true, {}});
    ASSERT_TRUE(viaSocial.value);
    EXPECT_EQ(viaSocial.value->PlayFabId, annPlayer.PlayFabId);

    *offset += std::chrono::milliseconds(std::chrono::hours(1)).count();
    // The clock now stands 3,600,000 milliseconds further on, past the end of the token's life.
    EXPECT_EQ(Refusal(Ask(&backend::GameBackend::LoginWithFacebook,
                          backend::LoginWithFacebookRequest{"PILLAR", ann, true, {}})
                          .error),
              "InvalidFacebookToken")
        << "an expired token signs nobody in";
    *offset = 0;
    // With the clock set back the token is within its time again, so the refusal that follows can
    // come only from the log-out.
    services.social->LogOut();
    testing::Settle(queue);
    EXPECT_EQ(Refusal(Ask(&backend::GameBackend::LoginWithFacebook,
                          backend::LoginWithFacebookRequest{"PILLAR", ann, true, {}})
                          .error),
              "InvalidFacebookToken")
        << "a signed-out token signs nobody in";
}

TEST_F(SocialServices, TheFriendsBoardIsTheProvidersFriends) {
    const std::string ben = SocialToken("Ben");
    const auto benPlayer = Device("device-ben", 20);
    ASSERT_TRUE(
        Ask(&backend::GameBackend::LinkFacebookAccount, backend::LinkFacebookAccountRequest{ben, false})
            .value);
    // Cy signs in to the social network but is never linked, and the stranger has the highest
    // score without any social identity. Neither may appear on the board.
    SocialToken("Cy");
    Device("device-stranger", 99);
    // Ann comes last because the board and the friends list are asked for on behalf of the player
    // signed in at the end.
    const std::string ann = SocialToken("Ann");
    Device("device-ann", 10);
    ASSERT_TRUE(
        Ask(&backend::GameBackend::LinkFacebookAccount, backend::LinkFacebookAccountRequest{ann, false})
            .value);

    // Opens the network's own file beside the running services and adds the friendship after both
    // links were made. The board must therefore use the friends as they are when it is asked, not
    // as they were at linking.
    social::SocialDatabase network(dir.Path() / "data" / social::SocialDatabase::kFileName);
    ASSERT_TRUE(network.Befriend(network.ByName("Ann")->id, network.ByName("Ben")->id));
    const auto board = Ask(&backend::GameBackend::GetFriendLeaderboard,
                           backend::GetFriendLeaderboardRequest{"Trophies", 0, 10, true, {}});
    ASSERT_TRUE(board.value);
    std::vector<std::string> names;
    for (const auto& row : board.value->Leaderboard) names.push_back(row.DisplayName);
    // Ben's 20 stands above Ann's 10. The board includes the asking player, while the friends list
    // below holds Ben alone.
    EXPECT_EQ(names, (std::vector<std::string>{"device-ben", "device-ann"}));
    const auto friends = Ask(&backend::GameBackend::GetFriendsList, backend::GetFriendsListRequest{true});
    ASSERT_TRUE(friends.value);
    ASSERT_EQ(friends.value->Friends.size(), 1u);
    EXPECT_EQ(friends.value->Friends[0].FriendPlayFabId, benPlayer.PlayFabId);
    ASSERT_TRUE(friends.value->Friends[0].FacebookInfo);
    EXPECT_EQ(friends.value->Friends[0].FacebookInfo->FacebookId, network.ByName("Ben")->id);
}

TEST_F(SocialServices, TheAccountServiceLinksOnlyWithALiveTokenAndThePictureAddressDownloads) {
    const std::string ann = SocialToken("Ann");
    // The anonymous sign-in provides the account that both link attempts are made on.
    auto signedIn = testing::Await<accounts::SignInResult>(queue, [&](auto onSuccess, auto onFailure) {
        services.accounts->SignInAnonymously(onSuccess, onFailure);
    });
    ASSERT_TRUE(signedIn.value);
    auto wrong = testing::Await<accounts::AccountUser>(queue, [&](auto onSuccess, auto onFailure) {
        services.accounts->LinkWithCredential(accounts::FacebookCredential("not-a-token"), onSuccess,
                                              onFailure);
    });
    EXPECT_TRUE(wrong.error);
    auto linked = testing::Await<accounts::AccountUser>(queue, [&](auto onSuccess, auto onFailure) {
        services.accounts->LinkWithCredential(accounts::FacebookCredential(ann), onSuccess, onFailure);
    });
    ASSERT_TRUE(linked.value) << linked.error->ErrorMessage;
    // One provider after one refused and one accepted attempt shows that the refused one left
    // nothing behind.
    ASSERT_EQ(linked.value->providers.size(), 1u);
    EXPECT_EQ(linked.value->providers[0].rawId, services.social->CurrentAccessToken()->userId);

    std::optional<social::GraphResult> address;
    services.social->GraphGet("/me/picture?type=square&height=300&width=300&redirect=false",
                              [&](const social::GraphResult& result) { address = result; });
    testing::PumpUntil(queue, [&] { return address.has_value(); });
    ASSERT_TRUE(address && address->error.empty());
    // The reply carries the picture's address inside its data, and the downloader of the same set
    // must be able to fetch it although it is not one of the assets.
    const auto picture = Fetch(*services.downloader, address->dictionary["data"]["url"].get<std::string>());
    EXPECT_TRUE(picture.Ok()) << picture.error;
    EXPECT_FALSE(picture.data.empty());
}

TEST_F(ServiceFactoryTest, TheNetworkKindNeedsTheAddressesOfItsServices) {
    ServiceSettings settings = Settings();
    settings.kind = "network";
    settings.backendUrl = settings.documentsUrl = settings.accountsUrl = settings.socialUrl =
        "http://127.0.0.1:8080";
    settings.projectId = "pillarhop";
    // The unbroken settings have to pass first. Otherwise the refusals below could be due to
    // something all the cases share.
    EXPECT_NO_THROW(ServiceFactory{settings});
    const std::vector<std::pair<const char*, std::function<void(ServiceSettings&)>>> broken = {
        {"no backend address", [](ServiceSettings& s) { s.backendUrl.clear(); }},
        {"an address without a scheme", [](ServiceSettings& s) { s.documentsUrl = "127.0.0.1:8080"; }},
        {"a file address", [](ServiceSettings& s) { s.accountsUrl = "file:///tmp"; }},
        {"a social address of another kind", [](ServiceSettings& s) { s.socialUrl = "ftp://127.0.0.1"; }},
        {"no social address", [](ServiceSettings& s) { s.socialUrl.clear(); }},
        {"no project", [](ServiceSettings& s) { s.projectId.clear(); }}};
    for (const auto& [what, breakIt] : broken) {
        // Each case breaks a fresh copy in a single place, so an exception can be traced to that
        // one setting.
        ServiceSettings wrong = settings;
        breakIt(wrong);
        EXPECT_THROW(ServiceFactory{wrong}, std::invalid_argument) << what;
    }
}

// The network services against a pillarhop-server: each reaches its own paths, the document database
// carries the token of an account tied to the backend's player, and the faults asked for still apply.
TEST_F(ServiceFactoryTest, TheNetworkServicesTalkToOneServer) {
    if (!testing::LocalServer::Available())
        GTEST_SKIP() << "no test cluster: run through with-test-server.sh";
    testing::LocalServer server;
    ServiceSettings settings = Settings();
    settings.kind = "network";
    // All four services get the same address, so nothing but the paths they ask for keeps them
    // apart on the server.
    settings.backendUrl = settings.documentsUrl = settings.accountsUrl = settings.socialUrl = server.Url();
    settings.projectId = "pillarhop";
    settings.apiKey = "factory-test-key";
    settings.socialAppToken = "factory-app|client-token";
    // Direct calls to the account service are bound to fail, yet the document writes below succeed
    // with an account's token. Getting that token must therefore not pass through these faults.
    settings.accountFaults.failureShare = 1.0;
    ServiceSet services = ServiceFactory(settings).Build(queue);

    auto catalog = testing::Await<docdb::DocumentSnapshot>(queue, [&](auto onSuccess, auto onFailure) {
        services.documents->Get("Catalog", "Items", onSuccess, onFailure);
    });
    EXPECT_TRUE(catalog.value) << "the catalog is read before any sign-in: " << catalog.error->ErrorMessage;

    auto signIn = testing::Await<backend::LoginResult>(queue, [&](auto onSuccess, auto onFailure) {
        services.backend->LoginWithAndroidDeviceID({"PILLARHOP", "device-1", true, {}}, onSuccess, onFailure);
    });
    ASSERT_TRUE(signIn.value) << signIn.error->ErrorMessage;
    const auto write = [&](const std::string& id) {
        return testing::Await<EmptyResult>(queue, [&](auto onSuccess, auto onFailure) {
            services.documents->Set("PlayerId", id, docdb::DocMap{{"TotalCoin", docdb::DocValue("0")}},
                                    docdb::SetOptions::Merge, onSuccess, onFailure);
        });
    };
    // The document id ends in the signed-in player's own id. The next write differs only in that
    // ending, so its refusal shows that the ending decides who may write.
    auto own = write("Guest12345_" + signIn.value->PlayFabId);
    EXPECT_TRUE(own.value) << "the player writes their own document: " << own.error->ErrorMessage;
    auto other = write("Guest12345_0123456789ABCDEF");
    ASSERT_TRUE(other.error) << "the player wrote another player's document";
    EXPECT_EQ(other.error->code, ErrorCode::NotAuthenticated);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data" / accounts::DeviceAccountFile::kFileName));

    auto account = testing::Await<accounts::SignInResult>(queue, [&](auto onSuccess, auto onFailure) {
        services.accounts->SignInAnonymously(onSuccess, onFailure);
    });
    ASSERT_TRUE(account.error) << "the account service's faults apply over the network too";
    EXPECT_EQ(account.error->ErrorMessage, "service unavailable (injected fault)");

    // The social sign-in shows its code through the game's dialog; entering it on the server's page
    // signs the player in.
    std::string shownCode;
    // The code is entered from inside the callback, so the server has accepted it by the time the
    // dialog returns. The request's result is tested before its status because it is empty when
    // the connection failed.
    services.socialDialogs->SetCodeDialog([&](const std::string& userCode, const std::string& address) {
        shownCode = userCode;
        EXPECT_EQ(address, server.Url() + "/device");
        httplib::Client page(server.Url());
        const auto entered = page.Post("/device", httplib::Params{{"user_code", userCode},
                                                                  {"name", "factory-player"},
                                                                  {"password", "factory-password"}});
        EXPECT_TRUE(entered && entered->status == 200) << "the sign-in page refused the code";
    });
    std::optional<social::LoginResult> social;
    // The local variable has the same name as the namespace. The type in the lambda still
    // resolves, since a name before the scope operator is looked up among namespaces and types
    // only.
    services.social->LogInWithReadPermissions({"public_profile"},
                                              [&](const social::LoginResult& result) { social = result; });
    testing::PumpUntil(queue, [&] { return social.has_value(); });
    ASSERT_TRUE(social);
    EXPECT_FALSE(shownCode.empty());
    EXPECT_TRUE(social->accessToken) << social->error;
}

// Listens for whether a rewarded video became available, as the advert controller does.
class Availability : public ads::AdListener {
public:
    bool available = false;
    void OnRewardedVideoAvailabilityChanged(bool now) override { available = now; }
};

// Reads in binary so that the clip's bytes arrive unchanged. A file that cannot be opened gives an
// empty string.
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
    // The player and the listener are set before Init, so the first change of availability cannot
    // slip by unheard.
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
    // The assets folder here is the temporary one, which is never created, so the advert cannot
    // come from the shipped clips.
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
    // Reporting the first frame sets off the impression and start requests. With the earlier
    // fetches of the advert's description and its clip they make up the four that are waited for.
    shown->FirstFrameShown();
    std::vector<std::string> paths;
    testing::PumpUntil(queue, [&] {
        // The server returns its full list of requests on each poll, so the paths are rebuilt each
        // time and not added to.
        paths.clear();
        for (const auto& request : server.Requests()) paths.push_back(request.path);
        return paths.size() >= 4;
    });
    ASSERT_EQ(paths.size(), 4u);
    // The two tracking requests travel side by side, in either order.
    std::sort(paths.begin() + 2, paths.end());
    EXPECT_TRUE(paths[2].starts_with("/ads/track/impression?ad=sky-stack&cb=")) << paths[2];
    // The number that defeats caching changes from call to call, so only its length of eight
    // characters is compared.
    EXPECT_EQ(paths[2].size(), std::string("/ads/track/impression?ad=sky-stack&cb=12345678").size())
        << "the cache buster is filled in";
    EXPECT_EQ(paths[3], "/ads/track/start?ad=sky-stack");
}

}  // namespace
}  // namespace platform
