#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/Downloader.h"
#include "platform/accounts/AccountService.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdScreen.h"
#include "platform/backend/GameBackend.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/faults/FaultSettings.h"
#include "platform/network/NetworkSocialProvider.h"
#include "platform/social/SocialDialogs.h"
#include "platform/social/SocialProvider.h"

namespace platform {

// What the online services are built from: which kind of services, where their files live, the title
// and the faults each service should show.
struct ServiceSettings {
    std::string kind = "embedded";
    // The embedded services keep their files here.
    std::filesystem::path dataDir;
    // The game's own files: seeded documents point into it, and file addresses are read only from it.
    std::filesystem::path assetsDir;
    std::string titleId;
    // Where the ad network asks for its adverts (a VAST address); empty: the house inventory in the assets.
    std::string adServerUrl;
    // The clock the social network's tokens expire by; absent: the system clock.
    std::function<std::chrono::system_clock::time_point()> socialClock;
    // Where the network services are, for the "network" kind: each service's base address (the cloud
    // service's own, or a pillarhop-server's), the document database's project and keys the services
    // ask for.
    std::string backendUrl;
    std::string documentsUrl;
    std::string accountsUrl;
    std::string socialUrl;
    std::string projectId;
    std::string apiKey;
    std::string socialAppToken;
    FaultSettings backendFaults;
    FaultSettings documentFaults;
    FaultSettings accountFaults;
    FaultSettings socialFaults;
    FaultSettings adFaults;
    FaultSettings downloadFaults;
};

// One set of services, each held through its interface only.
struct ServiceSet {
    std::unique_ptr<backend::GameBackend> backend;
    std::unique_ptr<docdb::DocumentDatabase> documents;
    std::unique_ptr<accounts::AccountService> accounts;
    std::unique_ptr<social::SocialProvider> social;
    // Where the social provider asks the player (sign-in, share): the game's panels attach themselves.
    std::shared_ptr<social::SocialDialogs> socialDialogs;
    std::unique_ptr<ads::AdNetwork> ads;
    // Where the ad network's adverts appear: the game's advert player attaches itself to it.
    std::shared_ptr<ads::AdScreen> adScreen;
    std::unique_ptr<engine::Downloader> downloader;
};

// Builds the services of a kind, each wrapped in its fault decorator when it has faults set.
class ServiceFactory {
public:
    // Downloaded advert clips are kept in this folder of the data folder.
    static constexpr const char* kAdCacheFolder = "ad-cache";
    // Players' pictures that the embedded services hand out as file addresses live in this folder of
    // the data folder; the downloader reads file addresses only from it and from the assets.
    static constexpr const char* kPicturesFolder = "pictures";
    // The kinds the factory builds; the first is the default.
    static constexpr std::array<std::string_view, 2> kKinds = {"embedded", "network"};
    static bool KnownKind(std::string_view kind);
    // Service replies larger than this are refused: nothing the game asks for comes near it.
    static constexpr std::size_t kLargestServiceReply = 8u << 20;

    // Throws std::invalid_argument when the kind is not one of kKinds, or the network kind lacks an
    // address it needs.
    explicit ServiceFactory(ServiceSettings settings);

    ServiceSet Build(engine::MainThreadQueue& queue) const;

private:
    // The game backend, the document database, its account service and the social provider.
    void AddEmbeddedServices(ServiceSet& set, engine::MainThreadQueue& queue) const;
    void AddNetworkServices(ServiceSet& set, engine::MainThreadQueue& queue) const;

    ServiceSettings settings_;
};

}  // namespace platform
