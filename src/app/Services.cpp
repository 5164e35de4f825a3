/*
 * Resolves where the services keep their files, has the platform factory build them, and holds the
 * results for the game. The data folder is settled first, because the device identifier and the
 * factory settings both depend on it. The built set is then moved piece by piece into the members,
 * and from there Close can release the services early.
 */
#include "app/Services.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "platform/ServiceFactory.h"
#include "platform/docdb/DocumentSeeder.h"

namespace app {

namespace {

constexpr const char* kShippedAvatar = "sprites/avatar_default.png";

// Services need a folder; without one (an engine that keeps its settings in memory) they get a
// private temporary one for this run.
std::filesystem::path ServiceFolder(const engine::Engine& engine) {
    if (!engine.options().dataDir.empty()) return engine.options().dataDir;
    std::error_code ignored;
    // The error_code overloads keep a failure here from throwing. If the system reports no
    // temporary directory, that part of the path is empty and the folder becomes relative to the
    // working directory.
    auto folder = std::filesystem::temp_directory_path(ignored) /
                  ("pillarhop-services-" + engine::DeviceIdentifier::Generate());
    std::filesystem::create_directories(folder, ignored);
    engine::LogWarning("no data folder given: the online services keep their files in " + folder.string());
    return folder;
}

std::filesystem::path AssetsFolder(const engine::Engine& engine) {
    // An empty option falls back to the assets path fixed at compile time.
    return engine.options().assetsDir.empty() ? std::filesystem::path(PILLARHOP_ASSETS_DIR)
                                              : std::filesystem::path(engine.options().assetsDir);
}

// Takes the folder as an argument rather than calling ServiceFolder again, since without a
// configured folder a second call would generate another name and split the files between two
// places.
platform::ServiceSettings FactorySettings(const engine::Engine& engine, const GameConfig& config,
                                          const std::filesystem::path& dataDir) {
    platform::ServiceSettings settings;
    settings.kind = config.services;
    settings.dataDir = dataDir;
    settings.assetsDir = AssetsFolder(engine);
    settings.titleId = config.titleId;
    settings.adServerUrl = config.adServerUrl;
    settings.backendUrl = config.backendUrl;
    settings.documentsUrl = config.documentsUrl;
    settings.accountsUrl = config.accountsUrl;
    settings.socialUrl = config.socialUrl;
    settings.projectId = config.projectId;
    settings.apiKey = config.apiKey;
    settings.socialAppToken = config.socialAppToken;
    settings.backendFaults = config.backendFaults;
    settings.documentFaults = config.documentFaults;
    settings.accountFaults = config.accountFaults;
    settings.socialFaults = config.socialFaults;
    settings.adFaults = config.adFaults;
    settings.downloadFaults = config.downloadFaults;
    return settings;
}

}  // namespace

// Members initialise in the order the struct declares them, not the order written here, so dataDir
// must stay declared above device, which reads it.
Services::Services(engine::Engine& engine, const GameConfig& config)
    : dataDir(ServiceFolder(engine)),
      device(dataDir, engine.settings()),
      urlOpener(std::make_unique<engine::SdlUrlOpener>()),
      defaultAvatarUrl(
          config.defaultAvatarUrl.empty()
              ? platform::docdb::DocumentSeeder(AssetsFolder(engine)).AssetAddress(kShippedAvatar)
              : config.defaultAvatarUrl) {
    // The factory is a temporary that is gone after this statement; what it built lives on in the
    // set until moved out below.
    platform::ServiceSet built =
        platform::ServiceFactory(FactorySettings(engine, config, dataDir)).Build(engine.mainThread);
    backend = std::move(built.backend);
    documents = std::move(built.documents);
    accounts = std::move(built.accounts);
    social = std::move(built.social);
    socialDialogs = std::move(built.socialDialogs);
    ads = std::move(built.ads);
    adScreen = std::move(built.adScreen);
    downloader = std::move(built.downloader);
}

// Each reset leaves its pointer null, so a second call or the later destructor finds nothing left
// to release. The folder, device identifier and avatar address stay readable.
void Services::Close() {
    urlOpener.reset();
    downloader.reset();
    adScreen.reset();
    ads.reset();
    social.reset();
    socialDialogs.reset();
    accounts.reset();
    documents.reset();
    backend.reset();
}

}  // namespace app
