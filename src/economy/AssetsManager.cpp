/*
 * Wires the economy's jobs together and passes requests on to them. Awake builds the jobs from the
 * scene's values, Start sizes the store tables and begins the reads, and most later calls are
 * forwards that need Awake to have run. Some jobs are linked by lambdas over `this` that read a
 * member only when called, so a job can reach one built after it.
 */
#include "economy/AssetsManager.h"

#include "engine/core/Engine.h"
#include "panels/PopUpPanel.h"
#include "panels/SharedUIManager.h"

namespace economy {

// The tables, the player data, the promotion list and the `given` flag are left out, so a copy
// starts with their defaults.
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
      db(other.db),
      backend(other.backend) {}

void AssetsManager::Awake() {
    assert(db && "AssetsManager needs its document database: set db while the scene is built");
    promotion_ = std::make_unique<PromotionLoader>(*db, engine().settings(), ourgames, OurGameTile);
    startUp_ = std::make_unique<StartUpSequence>(*this, loadingScreen, *promotion_);
    recovery_ = std::make_unique<PlayerRecovery>(
        *db, backend, engine().settings(),
        [this]() -> panels::InfoDialog* {
            if (popUpPanel) return popUpPanel;
            panels::SharedUIManager* registry = panels::SharedUIManager::Instance();
            return registry ? registry->_popUpPanel : nullptr;
        },
        socialUserName);
    // The lambda names store_, which is still null here, so the document must not call it before
    // Awake has built the store. The raw recovery_ pointer stays valid because document_ is
    // destroyed first.
    document_ = std::make_unique<PlayerDocument>(
        *db, *startUp_, PlayerDocument::Copies{data, totalcoin, Trophy_text, inventoryloaded}, socialUserName,
        [this] { store_->GetUserInventory(); }, recovery_.get());
    reward_ = std::make_unique<CoinReward>(*this, *db, *document_);
    store_ = std::make_unique<BottleStore>(
        *this, *db, *document_, *startUp_,
        BottleStore::Tables{Balls, bcost, bact, choosenitem, inventoryloaded, given},
        BottleStore::SceneObjects{Lowamount, popUpPanel, fireworkblue, fireworkDuration});
    promotion_->HideTile();
    // Registered once all the jobs exist, so code reaching this object through Instance() finds
    // none of them null.
    RegisterInstance();
    promotion_->GetOurGame();
}

void AssetsManager::OnDestroy() { ReleaseInstance(); }

void AssetsManager::Start() {
    store_->MakeTables();
    StartCoroutine(reward_->PayPending([this] { return PlayerDataLoaded(); }));
    // With HaveInvent the chain is prices, then bottles, then the player's values; without it only
    // the player document is read.
    startUp_->Begin([this] {
        if (HaveInvent) {
            store_->GetItems();
        } else {
            document_->GetPlayerData();
        }
    });
}

std::string AssetsManager::PlayerDocumentId() { return PlayerDocument::DocumentId(); }

void AssetsManager::updatedata() { Woken(document_).updatedata(); }

void AssetsManager::AddCash(const std::string& currId, int curramt) {
    Woken(document_).AddCash(currId, curramt);
}

void AssetsManager::AddReward(int amount, const std::string& showingId) {
    Woken(reward_).Pay(amount, showingId);
}

void AssetsManager::GetCoin() { Woken(document_).GetCoin(); }

// Unlike the forwards, this may be asked before Awake and then answers false.
bool AssetsManager::PlayerDataLoaded() const { return document_ && document_->PlayerDataLoaded(); }

void AssetsManager::BuyBottle(int amt, int id) { Woken(store_).BuyBottle(amt, id); }

void AssetsManager::BuyManager(const std::string& mode, int coin, int id) {
    Woken(store_).BuyManager(mode, coin, id);
}

void AssetsManager::BuyBottle_ads() { Woken(store_).BuyBottle_ads(); }

void AssetsManager::createourgame() { Woken(promotion_).createourgame(); }

}  // namespace economy
