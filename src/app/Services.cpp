#include "app/Services.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "platform/docdb/DocumentSeeder.h"

namespace app {

namespace {

constexpr const char* kShippedAvatar = "sprites/avatar_default.png";

// Services need a folder; without one (an engine that keeps its settings in memory) they get a
// private temporary one for this run.
std::filesystem::path ServiceFolder(const engine::Engine& engine) {
    if (!engine.options().dataDir.empty()) return engine.options().dataDir;
    std::error_code ignored;
    auto folder = std::filesystem::temp_directory_path(ignored) /
                  ("pillarhop-services-" + engine::DeviceIdentifier::Generate());
    std::filesystem::create_directories(folder, ignored);
    engine::LogWarning("no data folder given: the online services keep their files in " + folder.string());
    return folder;
}

std::filesystem::path AssetsFolder(const engine::Engine& engine) {
    return engine.options().assetsDir.empty() ? std::filesystem::path(PILLARHOP_ASSETS_DIR)
                                              : std::filesystem::path(engine.options().assetsDir);
}

// The game reads files by address only from its own assets folder.
engine::Downloader::Options DownloadOptions(engine::Engine& engine) {
    engine::Downloader::Options options;
    options.fileRoot = AssetsFolder(engine);
    return options;
}

}  // namespace

Services::Services(engine::Engine& engine, const GameConfig& config)
    : dataDir(ServiceFolder(engine)),
      device(dataDir),
      backend(engine.mainThread, {dataDir, config.titleId, config.backendFaults}),
      documents(engine.mainThread, {dataDir, AssetsFolder(engine), std::nullopt, config.documentFaults}),
      downloader(engine.mainThread, DownloadOptions(engine)),
      social(engine.mainThread),
      defaultAvatarUrl(
          config.defaultAvatarUrl.empty()
              ? platform::docdb::DocumentSeeder(AssetsFolder(engine)).AssetAddress(kShippedAvatar)
              : config.defaultAvatarUrl) {}

}  // namespace app
