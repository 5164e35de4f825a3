#pragma once

#include <memory>
#include <string>
#include <vector>

#include "economy/CoinLedger.h"
#include "economy/CoinWallet.h"
#include "economy/FirebaseData.h"
#include "economy/PromotionList.h"
#include "engine/core/Behaviour.h"
#include "platform/common/ServiceError.h"
#include "platform/docdb/DocumentSnapshot.h"

namespace engine {
class GameObject;
class SettingsStore;
class Text;
}  // namespace engine
namespace panels {
class InfoDialog;
}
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
class AssetsManager : public engine::Cloneable<AssetsManager, engine::Behaviour>, public CoinWallet {
public:
    static AssetsManager* assetsManager() { return assetsManager_; }

    static constexpr const char* kCollection = "PlayerId";
    static constexpr const char* kCoinCurrency = "CN";
    static constexpr const char* kCatalogCollection = "Catalog";
    static constexpr const char* kCatalogDocument = "Items";
    static constexpr const char* kPromotionCollection = "OurGame";
    static constexpr const char* kPromotionDocument = "Games";
    // Seconds of real time the overlay waits for the promotion video once everything else is ready;
    // without a clip to play (no promotion entries, an unreachable file) it would otherwise never close.
    static constexpr float kVideoWaitLimit = 10.0f;

    static bool HaveSetupConsent(const engine::SettingsStore& store);
    static bool ConsentActive(const engine::SettingsStore& store);
    static void SetConsentActive(engine::SettingsStore& store, bool consent);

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

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The player document's id: display name, an underscore, backend id, taken afresh at every access.
    static std::string PlayerDocumentId();

    void SetPlayerData();
    void GetPlayerData();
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

    engine::Routine Waituntill();
    engine::Routine checkgdpr();
    engine::Routine LoadingDeactivate();
    engine::Routine Playeffects();

    // Whether the player document has been read in this run, so a write of the best score never
    // creates or overwrites a document before the player's own values are known.
    bool PlayerDataLoaded() const { return playerDataLoaded_; }
    // Failed reads in a row of the start-up chain (the overlay says so while it retries).

    static constexpr const char* kPurchaseFailedTitle = "Store";
    static constexpr const char* kPurchaseFailed = "The purchase did not go through. Please try again.";

private:
    enum class Load { StartUp, Refresh };
    enum class ReadStep { Items, Inventory, PlayerData };

    void ReadPlayerData(Load load);
    void ShowStored(const FirebaseData& record);
    void ShowBalance(const platform::docdb::DocumentSnapshot& snapshot);
    void GrantStarterBottle();
    // `committed` is the stored document after a change went through; `failure` the service's error
    // when the change could not be tried. Neither: the change was refused (see the verdict).
    using CoinsChanged =
        std::function<void(const CoinChange&, const platform::docdb::DocumentSnapshot* committed,
                           const platform::ServiceError* failure)>;
    void ChangeCoins(bool spend, std::int64_t amount, CoinsChanged done,
                     platform::docdb::DocMap alongside = {});
    void PurchaseRefused(const CoinChange& change, bool failed);
    void RetryRead(ReadStep step, const platform::ServiceError& error);
    void ReadSucceeded();
    engine::Routine RetryAfter(ReadStep step, float delay);
    engine::Routine FirstTime();
    std::vector<std::string> CellNames() const;
    panels::InfoDialog* Dialog() const;
    void ShowOverlay(bool shown);
    bool OverlayShown() const;
    std::function<bool()> Alive() const;

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool playerDataLoaded_ = false;
    int failedReads_ = 0;
    static inline AssetsManager* assetsManager_ = nullptr;
};

}  // namespace economy
