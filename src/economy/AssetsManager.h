#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "economy/CoinLedger.h"
#include "economy/CoinWallet.h"
#include "economy/FirebaseData.h"
#include "economy/PlayerDocument.h"
#include "economy/PromotionList.h"
#include "economy/PromotionLoader.h"
#include "economy/StartUpSequence.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SingleInstance.h"
#include "platform/common/ServiceError.h"
#include "platform/docdb/DocumentSnapshot.h"

namespace engine {
class GameObject;
class SettingsStore;
class Text;
}  // namespace engine
namespace panels {
class InfoDialog;
}  // namespace panels
namespace platform::docdb {
class DocumentDatabase;
}

namespace economy {

// Owns the player's economy and the start-up around it: waits for the sign-in, asks for consent once,
// loads the price list, the owned bottles and the player document (creating it and granting the starter
// bottle for a new player), keeps the coin and trophy labels in step with the stored document, sells
// bottles, closes the loading overlay once the data is in and the promotion video plays, and fills the
// promotion tile.
//
// The player document is the store of record: every change of the balance is one transaction on the
// stored "TotalCoin" (never a write of a copy the game holds), and every label shows what was stored.
class AssetsManager : public engine::Cloneable<AssetsManager, engine::Behaviour>,
                      public engine::SingleInstance<AssetsManager>,
                      public CoinWallet {
public:
    static AssetsManager* assetsManager() { return Instance(); }

    static constexpr const char* kCollection = PlayerDocument::kCollection;
    static constexpr const char* kCoinCurrency = PlayerDocument::kCoinCurrency;
    static constexpr const char* kCatalogCollection = "Catalog";
    static constexpr const char* kCatalogDocument = "Items";
    static constexpr const char* kPromotionCollection = PromotionLoader::kCollection;
    static constexpr const char* kPromotionDocument = PromotionLoader::kDocument;
    static constexpr float kVideoWaitLimit = StartUpSequence::kVideoWaitLimit;

    static bool HaveSetupConsent(const engine::SettingsStore& store) {
        return StartUpSequence::HaveSetupConsent(store);
    }
    static bool ConsentActive(const engine::SettingsStore& store) {
        return StartUpSequence::ConsentActive(store);
    }
    static void SetConsentActive(engine::SettingsStore& store, bool consent) {
        StartUpSequence::SetConsentActive(store, consent);
    }

    // Scene values.
    std::vector<engine::GameObject*> Balls;
    bool HaveInvent = true;
    engine::GameObject* fireworkblue = nullptr;
    float fireworkDuration = 1.2f;
    std::vector<engine::Text*> totalcoin;
    std::vector<engine::Text*> Trophy_text;
    engine::GameObject* OurGameTile = nullptr;
    engine::GameObject* Lowamount = nullptr;
    panels::InfoDialog* popUpPanel =
        nullptr;  // says when a purchase could not be made; default: the shared one

    // The start-up's loading overlay (the sign-in shows it first), set by the scene.
    engine::GameObject* loadingScreen = nullptr;
    // The social network's name of the signed-in player, empty when none; a new player's document
    // takes it. Handed in by the scene.
    std::function<std::string()> socialUserName;

    // Services, set by the scene.
    platform::docdb::DocumentDatabase* db = nullptr;

    // State.
    std::vector<int> bcost;
    std::vector<bool> bact;
    std::string choosenitem;
    bool inventoryloaded = false;
    bool given = false;
    FirebaseData data;
    PromotionList ourgames;

    AssetsManager() = default;
    // A copy takes the scene values and builds its own jobs when it wakes.
    AssetsManager(const AssetsManager& other);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The signed-in player's document id, as the session fixed it.
    static std::string PlayerDocumentId();

    void updatedata();

    void AddCash(const std::string& currId, int curramt) override;
    void GetCoin();

    void GetItems();
    void GetUserInventory();
    void BuyBottle(int amt, int id);
    void BuyManager(const std::string& mode, int coin, int id);
    void BuyBottle_ads();
    void BottleCallBack();

    void GetOurGame();
    void createourgame();

    engine::Routine Playeffects();

    // Whether the player document has been read in this run, so a write of the best score never
    // creates or overwrites a document before the player's own values are known.
    bool PlayerDataLoaded() const;

    static constexpr const char* kPurchaseFailedTitle = "Store";
    static constexpr const char* kPurchaseFailed = "The purchase did not go through. Please try again.";

private:
    void GrantStarterBottle();
    void PurchaseRefused(const CoinChange& change, bool failed);
    engine::Routine FirstTime();
    std::vector<std::string> CellNames() const;
    panels::InfoDialog* Dialog() const;
    std::function<bool()> Alive() const;

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<PromotionLoader> promotion_;
    std::unique_ptr<StartUpSequence> startUp_;
    std::unique_ptr<PlayerDocument> document_;
};

}  // namespace economy
