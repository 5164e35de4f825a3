#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/GameConfig.h"
#include "engine/core/Component.h"
#include "engine/net/Downloader.h"
#include "engine/platform/DeviceIdentifier.h"
#include "engine/platform/UrlOpener.h"
#include "platform/accounts/AccountService.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdScreen.h"
#include "platform/backend/GameBackend.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/social/SocialDialogs.h"
#include "platform/social/SocialProvider.h"

namespace engine {
class Engine;
}

namespace app {

// The online services the game talks to, each through its interface: the game backend, the document
// database, its account service, the social provider, the ad network, the download path, plus the
// device identifier and the address opener. Every reply comes back through the engine's main-thread
// queue.
struct Services {
    Services(engine::Engine& engine, const GameConfig& config);
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // Ends every service in the order their destruction would: each runs the work it has accepted and
    // closes its files. Nothing may call a service afterwards; for an exit that skips the rest of the
    // teardown.
    void Close();

    std::filesystem::path dataDir;
    engine::DeviceIdentifier device;
    std::unique_ptr<platform::backend::GameBackend> backend;
    std::unique_ptr<platform::docdb::DocumentDatabase> documents;
    std::unique_ptr<platform::accounts::AccountService> accounts;
    std::unique_ptr<platform::social::SocialProvider> social;
    // Where the social provider asks the player; the sign-in and share panels attach themselves to it.
    std::shared_ptr<platform::social::SocialDialogs> socialDialogs;
    // Shared with the advert controller, which listens to it.
    std::shared_ptr<platform::ads::AdNetwork> ads;
    // Where the ad network's adverts appear; the advert player attaches itself to it.
    std::shared_ptr<platform::ads::AdScreen> adScreen;
    std::unique_ptr<engine::Downloader> downloader;
    std::unique_ptr<engine::UrlOpener> urlOpener;
    // The avatar a new guest gets: the config's address, or the picture shipped with the game.
    std::string defaultAvatarUrl;
};

// Keeps the services alive exactly as long as the scene whose behaviours use them.
class ServiceHost : public engine::Cloneable<ServiceHost> {
public:
    std::shared_ptr<Services> services;
};

}  // namespace app
