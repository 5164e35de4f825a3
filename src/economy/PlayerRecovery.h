#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "economy/AliveToken.h"
#include "platform/docdb/DocValue.h"

namespace engine {
class SettingsStore;
}
namespace panels {
class InfoDialog;
}
namespace platform::backend {
class GameBackend;
}
namespace platform::docdb {
class DocumentDatabase;
}

namespace economy {

// A returning player whose document is gone (a lost or emptied documents file, an operator's delete):
// an error to report and recover from, never a silent new player. The document is made again from what
// is still known elsewhere: the best score (the backend's statistic "Trophies" or this device's
// "HighScore", whichever is higher), the starter bottle and the selected bottle (the settings'
// "CurrentBalls", which only an owned bottle can be). Coins live in the document alone, so the player
// is told on screen that they could not be recovered.
//
// A plain object owned by AssetsManager; the player document hands it the creation of a returning
// player's document.
class PlayerRecovery {
public:
    static constexpr const char* kTitle = "Sign-in";
    static constexpr const char* kCoinsLost = "Your coins could not be recovered on this device";

    // `backend` may be absent (the best score then comes from the device alone); `dialog` gives the
    // pop-up that tells the player.
    PlayerRecovery(platform::docdb::DocumentDatabase& db, platform::backend::GameBackend* backend,
                   engine::SettingsStore& settings, std::function<panels::InfoDialog*()> dialog,
                   std::function<std::string()> socialUserName);

    // Makes the signed-in player's document again unless it exists by the time the write commits, then
    // runs `then`, whether or not the write went through.
    void Recover(const std::function<void()>& then);

    // The document made again: a new player's record with the best score known and the bottles known.
    static platform::docdb::DocMap RecoveredDocument(std::optional<std::string> socialName,
                                                     const std::string& playFabId, std::int32_t trophies,
                                                     const std::string& selectedBottle);

private:
    void Write(std::int32_t trophies, const std::function<void()>& then);

    platform::docdb::DocumentDatabase& db_;
    platform::backend::GameBackend* backend_;
    engine::SettingsStore& settings_;
    std::function<panels::InfoDialog*()> dialog_;
    std::function<std::string()> socialUserName_;
    bool reported_ = false;
    AliveToken alive_;
};

}  // namespace economy
