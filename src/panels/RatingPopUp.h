#pragma once

#include <string>

#include "panels/ShowHidable.h"

namespace engine {
class SettingsStore;
class UrlOpener;
}  // namespace engine

namespace panels {

// Asks the player to rate the app. Due from the sixth start ("Opening" above 4) until the player has
// rated; "Later" starts the count again.
class RatingPopUp : public engine::Cloneable<RatingPopUp, ShowHidable> {
public:
    static constexpr int kOpeningsBeforePrompt = 4;

    engine::UrlOpener* urlOpener = nullptr;  // set by the scene
    std::string storeAppPagePrefix;          // the store's app page address, up to "id="
    std::string packageIdentifier;           // the app's package identifier

    static bool Available(const engine::SettingsStore& store);

    void OnClickRate();
    void OnClickLater();
};

}  // namespace panels
