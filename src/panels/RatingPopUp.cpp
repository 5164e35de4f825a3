#include "panels/RatingPopUp.h"

#include "economy/PrefKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"
#include "panels/RatingButton.h"

namespace panels {

bool RatingPopUp::Available(const engine::SettingsStore& store) {
    if (RatingButton::Rated(store)) return false;
    return store.GetInt(economy::PrefKeys::kOpening, 0) > kOpeningsBeforePrompt;
}

void RatingPopUp::OnClickRate() {
    if (urlOpener) {
        RatingButton::OpenUrl(engine().settings(), *urlOpener, storeAppPagePrefix, packageIdentifier);
    } else {
        engine::LogWarning("rating prompt: no way to open the store page");
    }
    Hide(true, nullptr);
}

void RatingPopUp::OnClickLater() {
    engine().settings().SetInt(economy::PrefKeys::kOpening, 0);
    Hide(true, nullptr);
}

}  // namespace panels
