// The store side of AssetsManager: prices, ownership, the starter bottle, purchases and the promotion
// list.
#include <string>

#include "economy/AssetsManager.h"
#include "economy/GlobalValues.h"
#include "economy/Inventory.h"
#include "economy/ItemCatalog.h"
#include "economy/PrefKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"
#include "monetisation/AdmobBanner.h"
#include "panels/InfoDialog.h"
#include "panels/PopUpPanel.h"
#include "panels/SharedUIManager.h"
#include "platform/docdb/DocumentDatabase.h"

namespace economy {

namespace {

using platform::docdb::DocumentSnapshot;

// Pause before the inventory is read again when the starter bottle was granted but the document
// read back shows no purchases yet.
constexpr float kFirstTimeRetrySeconds = 3.0f;

}  // namespace

// First link of the loading chain. The inventory is read only after the prices are applied,
// because both steps write to bact and ownership has to go on top of what the price list left
// there.
void AssetsManager::GetItems() {
    startUp_->ShowOverlay(true);
    db->Get(
        kCatalogCollection, kCatalogDocument,
        [this, alive = Alive()](const DocumentSnapshot& catalog) {
            // Tested before any member is touched: once the object is gone, the captured `this`
            // points at nothing valid.
            if (!alive()) return;
            startUp_->ReadSucceeded();
            const std::string problem = ItemCatalog::ApplyPrices(catalog.data, CellNames(), bcost, bact);
            // A broken price list needs an operator; the bottles it could not price stay locked.
            if (!problem.empty()) engine::LogError("price list: " + problem);
            GetUserInventory();
        },
        [this, alive = Alive()](const platform::ServiceError& error) {
            // The retry runs the whole step again, overlay included, so it needs no state from the
            // failed attempt.
            if (alive()) startUp_->RetryRead(StartUpSequence::Step::Store, error, [this] { GetItems(); });
        });
}

// Takes one of four ways from a single read: no document creates the player's data, a purchase
// field marks the owned bottles and goes on to the player's values, no field with nothing given
// yet grants the starter bottle, and no field after a grant waits and reads again.
void AssetsManager::GetUserInventory() {
    db->Get(
        kCollection, PlayerDocumentId(),
        [this, alive = Alive()](const DocumentSnapshot& snapshot) {
            if (!alive()) return;
            startUp_->ReadSucceeded();
            if (!snapshot.exists) {
                document_->SetPlayerData();
                return;
            }
            if (const auto* purchase = snapshot.Field(ItemCatalog::kPurchaseField)) {
                ItemCatalog::ApplyOwnership(*purchase, CellNames(), bact);
                document_->GetPlayerData();
            } else if (!given) {
                GrantStarterBottle();
            } else {
                StartCoroutine(FirstTime());
            }
        },
        [this, alive = Alive()](const platform::ServiceError& error) {
            if (alive())
                startUp_->RetryRead(StartUpSequence::Step::PlayerData, error, [this] { GetUserInventory(); });
        });
}

// Has no limit of its own: each read that still lacks the field starts another wait, so three such
// reads in a row add 9 seconds.
engine::Routine AssetsManager::FirstTime() {
    co_await engine::WaitForSeconds{kFirstTimeRetrySeconds};
    GetUserInventory();
}

void AssetsManager::GrantStarterBottle() {
    db->Update(
        kCollection, PlayerDocumentId(), ItemCatalog::StarterGrant(GlobalValues::kStarterBottle),
        [this, alive = Alive()](const platform::EmptyResult&) {
            if (!alive()) return;
            // Set before the new read, so that a reply still without the purchase field leads to
            // FirstTime and not to a second grant.
            given = true;
            GetUserInventory();
            // The choice is kept twice: in the settings under kCurrentBalls, and in GlobalValues
            // for code that reads the current bottle from memory.
            engine().settings().SetString(PrefKeys::kCurrentBalls, GlobalValues::kStarterBottle);
            GlobalValues::Instance()->currentBottle = GlobalValues::kStarterBottle;
        },
        [this, alive = Alive()](const platform::ServiceError& error) {
            // Marking the grant as given after a failure would leave the new player without a bottle
            // and behind the loading screen for the rest of the run: the read and the grant go again.
            if (alive())
                startUp_->RetryRead(StartUpSequence::Step::PlayerData, error, [this] { GetUserInventory(); });
        });
}

// The scene's own dialog wins over the shared one. The result is null when neither exists, so
// callers have to check it.
panels::InfoDialog* AssetsManager::Dialog() const {
    if (popUpPanel) return popUpPanel;
    panels::SharedUIManager* registry = panels::SharedUIManager::Instance();
    return registry ? registry->_popUpPanel : nullptr;
}

void AssetsManager::BuyBottle(int amt, int id) { BuyManager(ItemCatalog::kMode, amt, id); }

// `id` is an index into Balls, so with five cells 0 to 4 are accepted. The overlay goes up first,
// and each way out that buys nothing must take it down again; a stored purchase leaves it to the
// reads that follow.
void AssetsManager::BuyManager(const std::string& mode, int coin, int id) {
    startUp_->ShowOverlay(true);
    // The order matters: the range is checked before the cell is looked up, and a negative id is
    // ruled out before the cast to an unsigned index.
    if (mode != ItemCatalog::kMode || id < 0 || id >= static_cast<int>(Balls.size()) ||
        !Balls[static_cast<std::size_t>(id)]) {
        engine::LogError("purchase of unknown cell " + std::to_string(id) + " in " + mode);
        startUp_->ShowOverlay(false);
        return;
    }
    choosenitem = Balls[static_cast<std::size_t>(id)]->name;
    // The item is settled before any coin moves, and the spend and the record are one write.
    const auto item = ItemCatalog::ItemToGrant(id, choosenitem, CellNames(), bact);
    if (!item) {
        engine::LogInfo("every bottle this purchase could give is owned already; nothing spent");
        startUp_->ShowOverlay(false);
        return;
    }
    // The callback holds its own copy of the item name, since choosenitem may already name another
    // cell by the time the answer comes.
    document_->ChangeCoins(
        true, coin,
        [this, coin, item = *item](const CoinChange& change, const DocumentSnapshot* committed,
                                   const platform::ServiceError* failure) {
            // No committed document means the purchase did not succeed. `failure` then tells the
            // two cases apart: set for a service error, null for a refusal explained by
            // change.verdict.
            if (!committed) {
                if (failure) engine::LogError("purchase: " + failure->ErrorMessage);
                PurchaseRefused(change, failure != nullptr);
                return;
            }
            engine::LogInfo("spent " + std::to_string(coin) + " coins on " + item + ": " +
                            std::to_string(change.before) + " -> " + std::to_string(change.after));
            document_->ShowBalance(*committed);
            BottleCallBack();
        },
        ItemCatalog::PurchaseRecord(*item));
}

// A shortage of coins shows only the Lowamount object: a balance of 50 against a price of 200 logs
// the 50 and opens no dialog. Other refusals and service errors end at the purchase-failed
// message.
void AssetsManager::PurchaseRefused(const CoinChange& change, bool failed) {
    // Nothing was spent, so nothing is granted; the overlay the purchase put up goes away again.
    startUp_->ShowOverlay(false);
    if (!failed && change.verdict == CoinVerdict::NotEnoughCoins) {
        engine::LogInfo("purchase refused: not enough coins (" + std::to_string(change.before) + ")");
        if (Lowamount) Lowamount->SetActive(true);
        return;
    }
    // A service error was logged by the caller already, so only refusals are logged here.
    if (!failed)
        engine::LogError(std::string("purchase refused, nothing written: ") +
                         CoinVerdictText(change.verdict));
    if (panels::InfoDialog* dialog = Dialog()) {
        dialog->ShowAsInfo(kPurchaseFailedTitle, kPurchaseFailed, nullptr);
    } else {
        engine::LogWarning(kPurchaseFailed);
    }
}

void AssetsManager::BuyBottle_ads() {
    if (!monetisation::RewardedVideoReady(Dialog())) return;
    monetisation::AdmobBanner::admob()->showshopReward([this, alive = Alive()](bool rewarded) {
        // The cell is drawn when the reward arrives, from all cells whether owned or not;
        // ItemToGrant later settles which bottle is really given. The price passed on is 0.
        if (!alive() || !rewarded || Balls.empty()) return;
        const int index = engine().random.Range(0, static_cast<int>(Balls.size()));
        BuyManager(ItemCatalog::kMode, 0, index);
    });
}

// The purchase is stored: the cells are read again and each celebrates.
void AssetsManager::BottleCallBack() {
    // Starts the re-read that the effects below wait for. One effect routine starts per entry of
    // Balls, even a null one, which only skips the checkupdate call.
    GetItems();
    for (engine::GameObject* cell : Balls) {
        if (auto* inventory = cell ? cell->GetComponent<Inventory>() : nullptr) inventory->checkupdate();
        inventoryloaded = false;
        StartCoroutine(Playeffects());
    }
}

engine::Routine AssetsManager::Playeffects() {
    // Both conditions are needed: inventoryloaded was cleared after the purchase, and an effect
    // played under the overlay would not be seen.
    co_await engine::WaitUntil{[this] { return inventoryloaded && !startUp_->OverlayShown(); }};
    if (!fireworkblue) co_return;
    engine::Scene& scene = engine().scene();
    // The copy goes under the same parent as the original firework, or gets no parent when the
    // original has none.
    engine::GameObject& effect = scene.Instantiate(
        *fireworkblue,
        fireworkblue->transform.Parent() ? &fireworkblue->transform.Parent()->gameObject() : nullptr);
    // The copy may be destroyed by something else during the wait, for example with its scene, so
    // it is held by a reference that is asked again before Destroy.
    engine::ObjectRef played(&effect);
    co_await engine::WaitForSeconds{fireworkDuration};
    if (engine::GameObject* done = played.Get()) scene.Destroy(*done);
}

void AssetsManager::GetOurGame() { promotion_->GetOurGame(); }

void AssetsManager::createourgame() { promotion_->createourgame(); }

}  // namespace economy
