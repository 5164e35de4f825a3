#include "economy/AssetsManager.h"

#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "platform/docdb/DocumentDatabase.h"

namespace economy {

std::function<bool()> AssetsManager::Alive() const {
    return [token = std::weak_ptr<bool>(alive_)] { return !token.expired(); };
}

std::string AssetsManager::PlayerDocumentId() { return PlayerDocument::DocumentId(); }

AssetsManager::AssetsManager(const AssetsManager& other)
    : Cloneable(other),
      SingleInstance(other),
      CoinWallet(other),
      Balls(other.Balls),
      HaveInvent(other.HaveInvent),
      fireworkblue(other.fireworkblue),
      fireworkDuration(other.fireworkDuration),
      totalcoin(other.totalcoin),
      Trophy_text(other.Trophy_text),
      OurGameTile(other.OurGameTile),
      Lowamount(other.Lowamount),
      popUpPanel(other.popUpPanel),
      loadingScreen(other.loadingScreen),
      socialUserName(other.socialUserName),
      db(other.db) {}

void AssetsManager::Awake() {
    assert(db && "AssetsManager needs its document database: set db while the scene is built");
    promotion_ = std::make_unique<PromotionLoader>(*db, engine().settings(), ourgames, OurGameTile);
    startUp_ = std::make_unique<StartUpSequence>(*this, loadingScreen, *promotion_);
    document_ = std::make_unique<PlayerDocument>(
        *db, *startUp_, PlayerDocument::Copies{data, totalcoin, Trophy_text, inventoryloaded}, socialUserName,
        [this] { GetUserInventory(); });
    promotion_->HideTile();
    RegisterInstance();
    GetOurGame();
}

void AssetsManager::OnDestroy() { ReleaseInstance(); }

void AssetsManager::Start() {
    bcost.assign(Balls.size(), 0);
    bact.assign(Balls.size(), false);
    startUp_->Begin([this] {
        if (HaveInvent) {
            GetItems();
        } else {
            document_->GetPlayerData();
        }
    });
}

std::vector<std::string> AssetsManager::CellNames() const {
    std::vector<std::string> names;
    for (engine::GameObject* cell : Balls) names.push_back(cell ? cell->name : std::string());
    return names;
}

void AssetsManager::updatedata() { document_->updatedata(); }

void AssetsManager::AddCash(const std::string& currId, int curramt) { document_->AddCash(currId, curramt); }

void AssetsManager::GetCoin() { document_->GetCoin(); }

bool AssetsManager::PlayerDataLoaded() const { return document_ && document_->PlayerDataLoaded(); }

}  // namespace economy
