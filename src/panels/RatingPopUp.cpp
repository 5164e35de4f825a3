/*
 * Decides from the saved count and the rated mark whether a prompt is due, and closes the panel
 * after either answer.
 */
#include "panels/RatingPopUp.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"
#include "panels/PromptKeys.h"
#include "panels/RatingButton.h"

namespace panels {

bool RatingPopUp::Available(const engine::SettingsStore& store) {
    if (RatingButton::Rated(store)) return false;
    return store.GetInt(PromptKeys::kOpening, 0) > kOpeningsBeforePrompt;
}

void RatingPopUp::OnClickRate() {
    if (urlOpener) {
        RatingButton::OpenUrl(engine().settings(), *urlOpener, storeAppPagePrefix, packageIdentifier);
    } else {
        engine::LogWarning("rating prompt: no way to open the store page");
    }
    // Runs even when no page could be opened, so the panel never stays stuck on screen.
    Hide(true, nullptr);
}

void RatingPopUp::OnClickLater() {
    engine().settings().SetInt(PromptKeys::kOpening, 0);
    Hide(true, nullptr);
}

}  // namespace panels
