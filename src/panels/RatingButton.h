#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace engine {
class SettingsStore;
class UrlOpener;
}  // namespace engine

namespace panels {

// A control that opens the app's store page whenever it is clicked and remembers, under "Rated", that
// the player has rated. It listens to the Button on its own object.
class RatingButton : public engine::Cloneable<RatingButton, engine::Behaviour> {
public:
    engine::UrlOpener* urlOpener = nullptr;  // set by the scene
    std::string storeAppPagePrefix;
    std::string packageIdentifier;

    static bool Rated(const engine::SettingsStore& store);
    // Opens prefix + package identifier and marks the app rated.
    static void OpenUrl(engine::SettingsStore& store, engine::UrlOpener& opener,
                        const std::string& storeAppPagePrefix, const std::string& packageIdentifier);

    void Awake() override;

private:
    static void SetRated(engine::SettingsStore& store, bool rated);
};

}  // namespace panels
