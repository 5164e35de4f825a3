#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/Downloader.h"
#include "platform/accounts/AccountService.h"
#include "platform/ads/AdNetwork.h"
#include "platform/backend/GameBackend.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/faults/FaultSettings.h"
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
    std::unique_ptr<ads::AdNetwork> ads;
    std::unique_ptr<engine::Downloader> downloader;
};

// Builds the services of a kind, each wrapped in its fault decorator when it has faults set.
class ServiceFactory {
public:
    // The kinds the factory builds; the first is the default.
    static constexpr std::array<std::string_view, 1> kKinds = {"embedded"};
    static bool KnownKind(std::string_view kind);

    // Throws std::invalid_argument when the kind is not one of kKinds.
    explicit ServiceFactory(ServiceSettings settings);

    ServiceSet Build(engine::MainThreadQueue& queue) const;

private:
    ServiceSettings settings_;
};

}  // namespace platform
