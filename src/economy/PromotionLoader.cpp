/*
 * Fetches the promotion document into the lists it was given and puts the game the stored count
 * points at on the tile. GetOurGame ends in createourgame, which can be called again later to move
 * on to the next game without another read.
 */
#include "economy/PromotionLoader.h"

#include <string>
#include <vector>

#include "economy/OurGame.h"
#include "economy/PrefKeys.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"
#include "platform/docdb/DocumentDatabase.h"

namespace economy {

PromotionLoader::PromotionLoader(platform::docdb::DocumentDatabase& db, engine::SettingsStore& settings,
                                 PromotionList& ourgames, engine::GameObject* tile)
    : db_(db), settings_(settings), ourgames_(ourgames), tile_(tile) {}

void PromotionLoader::HideTile() {
    if (tile_) tile_->SetActive(false);
}

void PromotionLoader::GetOurGame() {
    db_.Get(
        kCollection, kDocument,
        [this, alive = alive_.Watch()](const platform::docdb::DocumentSnapshot& snapshot) {
            if (!alive()) return;
            std::vector<std::string> skipped;
            ourgames_.Append(snapshot.data, skipped);
            for (const auto& name : skipped)
                engine::LogWarning("promoted game '" + name +
                                   "' lacks its clip, store page or icon; skipped");
            createourgame();
        },
        [](const platform::ServiceError& error) {
            // Captures nothing, so it needs no alive check; the lists and the tile stay as they
            // were.
            engine::LogError("promoted games: " + error.ErrorMessage);
        });
}

void PromotionLoader::createourgame() {
    // Done ahead of the early return, so the key exists even when there is no game to show.
    if (!settings_.HasKey(PrefKeys::kOurGameCount)) {
        settings_.SetInt(PrefKeys::kOurGameCount, 0);
        settings_.Save();
    }
    // Next requires a list that is not empty.
    if (ourgames_.Size() == 0 || !tile_) return;
    const auto pick = PromotionList::Next(settings_.GetInt(PrefKeys::kOurGameCount, 0), ourgames_.Size());
    auto* tile = tile_->GetComponent<OurGame>();
    if (tile) {
        // Filled in before the tile is activated below, so it comes into view with this game's
        // data already set.
        tile->imageurl = ourgames_.ourgameVideoUrl[pick.index];
        tile->gameName = ourgames_.ourgamename[pick.index];
        tile->url = ourgames_.ourgameAppUrl[pick.index];
        tile->appimage_url = ourgames_.ourgameimageAppUrl[pick.index];
        if (tile_->ActiveInHierarchy()) tile->getimage();  // else when it comes into view
    }
    tile_->SetActive(true);
    // With 3 games and a stored 1, index 1 is shown and 2 is saved, which the next call or the
    // next start picks up.
    settings_.SetInt(PrefKeys::kOurGameCount, pick.nextCount);
    settings_.Save();
}

bool PromotionLoader::VideoPlaying() const {
    const auto* tile = tile_ ? tile_->GetComponent<OurGame>() : nullptr;
    return tile && tile->VideoPlaying();
}

}  // namespace economy
