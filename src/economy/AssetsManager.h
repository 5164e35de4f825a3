#pragma once

#include <cassert>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "economy/BottleStore.h"
#include "economy/CoinReward.h"
#include "economy/CoinWallet.h"
#include "economy/FirebaseData.h"
#include "economy/PlayerDocument.h"
#include "economy/PlayerRecovery.h"
#include "economy/PromotionList.h"
#include "economy/PromotionLoader.h"
#include "economy/StartUpSequence.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SingleInstance.h"

namespace engine {
class GameObject;
class SettingsStore;
class Text;
}  // namespace engine
namespace panels {
class InfoDialog;
}
namespace platform::backend {
class GameBackend;
}
namespace platform::docdb {
class DocumentDatabase;
}

namespace economy {

// The player's economy as the rest of the game reaches it: the scene sets its values here, the store
// cells and screens read its tables and labels, and its named operations (coins, the refresh, purchases,
// the promotion's next game) go to the job that does them: StartUpSequence, PlayerDocument (with
// PlayerRecovery for a returning player's lost document), CoinReward, BottleStore and PromotionLoader.
//
// The jobs are plain objects built in Awake, when the scene has set every value they take, rather than
// behaviours of their own: one object keeps one frame order and one lifetime for all of them (their
// routines run here and stop with this object), and each gets only the references it uses, so each can
// be built and checked without the others' state. The state stays here because other code reads it by
// these names.
class AssetsManager : public engine::Cloneable<AssetsManager, engine::Behaviour>,
                      public engine::SingleInstance<AssetsManager>,
                      public CoinWallet {
public:
    static AssetsManager* assetsManager() { return Instance(); }

    static constexpr const char* kCollection = PlayerDocument::kCollection;
    static constexpr const char* kCoinCurrency = PlayerDocument::kCoinCurrency;
    static constexpr const char* kCatalogCollection = BottleStore::kCatalogCollection;
    static constexpr const char* kCatalogDocument = BottleStore::kCatalogDocument;
    static constexpr const char* kPromotionCollection = PromotionLoader::kCollection;
    static constexpr const char* kPromotionDocument = PromotionLoader::kDocument;
    static constexpr float kVideoWaitLimit = StartUpSequence::kVideoWaitLimit;
    static constexpr const char* kPurchaseFailedTitle = BottleStore::kPurchaseFailedTitle;
    static constexpr const char* kPurchaseFailed = BottleStore::kPurchaseFailed;

    static bool HaveSetupConsent(const engine::SettingsStore& store) {
        return StartUpSequence::HaveSetupConsent(store);
    }
    static bool ConsentActive(const engine::SettingsStore& store) {
        return StartUpSequence::ConsentActive(store);
    }
    static void SetConsentActive(engine::SettingsStore& store, bool consent) {
        StartUpSequence::SetConsentActive(store, consent);
    }

    // Scene values, set while the scene is built.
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

    // Services, set by the scene. Without the backend a lost document gets its best score back from
    // this device alone.
    platform::docdb::DocumentDatabase* db = nullptr;
    platform::backend::GameBackend* backend = nullptr;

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
    void AddReward(int amount, const std::string& showingId) override;
    void GetCoin();
    // Whether the player document has been read in this run, so a write of the best score never
    // creates or overwrites a document before the player's own values are known.
    bool PlayerDataLoaded() const;

    void BuyBottle(int amt, int id);
    void BuyManager(const std::string& mode, int coin, int id);
    void BuyBottle_ads();
    // Whether the player lacks a bottle the store could give for an advert.
    bool HasBottleToGive() const { return store_ && store_->HasBottleToGive(); }

    void createourgame();

private:
    template <class Job>
    static Job& Woken(const std::unique_ptr<Job>& job) {
        assert(job && "AssetsManager used before its Awake: finish building the scene first");
        return *job;
    }

    // Built in Awake in this order, each on the ones before it; destroyed the other way round.
    std::unique_ptr<PromotionLoader> promotion_;
    std::unique_ptr<StartUpSequence> startUp_;
    std::unique_ptr<PlayerRecovery> recovery_;
    std::unique_ptr<PlayerDocument> document_;
    std::unique_ptr<CoinReward> reward_;
    std::unique_ptr<BottleStore> store_;
};

}  // namespace economy
