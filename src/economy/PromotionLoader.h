#pragma once

#include "economy/AliveToken.h"
#include "economy/PromotionList.h"

namespace engine {
class GameObject;
class SettingsStore;
}  // namespace engine
namespace platform::docdb {
class DocumentDatabase;
}

namespace economy {

// Reads the promoted games once per start and puts the next one on the promotion tile, keeping the
// rotation "OurGameCount" in the settings store so that each start (and each minute, OurGame's rotation)
// shows the next game. The tile stays hidden until a game is on it.
//
// A plain object owned by AssetsManager, which forwards createourgame to it: it needs no frame calls,
// only the database, the settings and the tile, so it can be built without a scene around it.
class PromotionLoader {
public:
    static constexpr const char* kCollection = "OurGame";
    static constexpr const char* kDocument = "Games";

    // `tile` carries an OurGame behaviour; without one nothing is shown.
    PromotionLoader(platform::docdb::DocumentDatabase& db, engine::SettingsStore& settings,
                    PromotionList& ourgames, engine::GameObject* tile);

    void HideTile();
    void GetOurGame();
    void createourgame();
    // The tile's clip has started showing pictures.
    bool VideoPlaying() const;

private:
    platform::docdb::DocumentDatabase& db_;
    engine::SettingsStore& settings_;
    PromotionList& ourgames_;
    engine::GameObject* tile_;
    AliveToken alive_;
};

}  // namespace economy
