/*
 * Opens the app's store page on a click and remembers that this was done. Awake replaces the
 * button's handler with one that runs the old handler first and then OpenUrl, which joins the
 * prefix and identifier as they are, with no separator.
 */
#include "panels/RatingButton.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "panels/PromptKeys.h"

namespace panels {

bool RatingButton::Rated(const engine::SettingsStore& store) {
    // A missing key reads as 0, so a fresh install counts as not rated.
    return store.GetInt(PromptKeys::kRated, 0) == 1;
}

void RatingButton::SetRated(engine::SettingsStore& store, bool rated) {
    store.SetInt(PromptKeys::kRated, rated ? 1 : 0);
}

void RatingButton::OpenUrl(engine::SettingsStore& store, engine::UrlOpener& opener,
                           const std::string& storeAppPagePrefix, const std::string& packageIdentifier) {
    opener.OpenURL(storeAppPagePrefix + packageIdentifier);
    // Set as soon as the page has been asked for; nothing here learns whether a rating was given.
    SetRated(store, true);
}

void RatingButton::Awake() {
    auto* button = gameObject().GetComponent<engine::Button>();
    if (!button) {
        engine::LogWarning("RatingButton on '" + gameObject().name + "' has no Button to listen to");
        return;
    }
    // Keeps whatever the scene wired (the click sound) and adds the store page after it.
    button->onClick = [this, scene = button->onClick] {
        if (scene) scene();
        // Tested at each click, so the opener may be set after Awake; without one the rated flag
        // stays unchanged.
        if (!urlOpener) {
            engine::LogWarning("RatingButton: no way to open the store page");
            return;
        }
        OpenUrl(engine().settings(), *urlOpener, storeAppPagePrefix, packageIdentifier);
    };
}

}  // namespace panels
