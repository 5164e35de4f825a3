#include "economy/BottleStore.h"

#include <memory>
#include <optional>

#include "economy/BottlePurchase.h"
#include "economy/GlobalValues.h"
#include "economy/Inventory.h"
#include "economy/ItemCatalog.h"
#include "economy/PlayerDocument.h"
#include "economy/PrefKeys.h"
#include "economy/StartUpSequence.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"
#include "monetisation/AdmobBanner.h"
#include "panels/InfoDialog.h"
#include "panels/PopUpPanel.h"
#include "panels/SharedUIManager.h"
#include "platform/common/ServiceError.h"
#include "platform/docdb/DocumentDatabase.h"

namespace economy {

namespace {

using platform::docdb::DocumentSnapshot;

constexpr float kFirstTimeRetrySeconds = 3.0f;

}  // namespace

BottleStore::BottleStore(engine::Behaviour& host, platform::docdb::DocumentDatabase& db,
                         PlayerDocument& document, StartUpSequence& startUp, Tables tables,
                         SceneObjects scene)
    : host_(host), db_(db), document_(document), startUp_(startUp), tables_(tables), scene_(scene) {}

engine::Engine& BottleStore::engine() const { return host_.engine(); }

void BottleStore::MakeTables() {
    tables_.bcost.assign(tables_.Balls.size(), 0);
    tables_.bact.assign(tables_.Balls.size(), false);
}

std::vector<std::string> BottleStore::CellNames() const {
    std::vector<std::string> names;
    for (engine::GameObject* cell : tables_.Balls) names.push_back(cell ? cell->name : std::string());
    return names;
}

void BottleStore::GetItems() {
    startUp_.ShowOverlay(true);
    db_.Get(
        kCatalogCollection, kCatalogDocument,
        [this, alive = alive_.Watch()](const DocumentSnapshot& catalog) {
            if (!alive()) return;
            startUp_.ReadSucceeded();
            const std::string problem =
                ItemCatalog::ApplyPrices(catalog.data, CellNames(), tables_.bcost, tables_.bact);
            // A broken price list needs an operator; the bottles it could not price stay locked.
            if (!problem.empty()) engine::LogError("price list: " + problem);
            GetUserInventory();
        },
        [this, alive = alive_.Watch()](const platform::ServiceError& error) {
            if (alive()) startUp_.RetryRead(StartUpSequence::Step::Store, error, [this] { GetItems(); });
        });
}

void BottleStore::GetUserInventory() {
    db_.Get(
        PlayerDocument::kCollection, PlayerDocument::DocumentId(),
        [this, alive = alive_.Watch()](const DocumentSnapshot& snapshot) {
            if (!alive()) return;
            startUp_.ReadSucceeded();
            if (!snapshot.exists) {
                document_.SetPlayerData();
                return;
            }
            if (const auto* purchase = snapshot.Field(ItemCatalog::kPurchaseField)) {
                ItemCatalog::ApplyOwnership(*purchase, CellNames(), tables_.bact);
                document_.GetPlayerData();
            } else if (!tables_.given) {
                GrantStarterBottle();
            } else {
                host_.StartCoroutine(FirstTime());
            }
        },
        [this, alive = alive_.Watch()](const platform::ServiceError& error) {
            if (alive())
                startUp_.RetryRead(StartUpSequence::Step::PlayerData, error, [this] { GetUserInventory(); });
        });
}

engine::Routine BottleStore::FirstTime() {
    co_await engine::WaitForSeconds{kFirstTimeRetrySeconds};
    GetUserInventory();
}

// The grant re-reads the document in its transaction: bottles stored since the inventory read (another
// game on the folder bought or was given them) are kept, and the starter bottle is given only to a
// document that still has none.
void BottleStore::GrantStarterBottle() {
    auto granted = std::make_shared<bool>(false);
    db_.RunTransaction(
        PlayerDocument::kCollection, PlayerDocument::DocumentId(),
        [granted](const DocumentSnapshot& snapshot) {
            *granted = snapshot.exists && !snapshot.Field(ItemCatalog::kPurchaseField);
            if (snapshot.exists && !*granted) return platform::docdb::TransactionDecision::Keep();
            return platform::docdb::TransactionDecision::Update(
                ItemCatalog::StarterGrant(GlobalValues::kStarterBottle));
        },
        [this, granted, alive = alive_.Watch()](const DocumentSnapshot&) {
            if (!alive()) return;
            tables_.given = true;
            GetUserInventory();
            if (!*granted) return;
            engine().settings().SetString(PrefKeys::kCurrentBalls, GlobalValues::kStarterBottle);
            GlobalValues::Instance()->currentBottle = GlobalValues::kStarterBottle;
        },
        [this, alive = alive_.Watch()](const platform::ServiceError& error) {
            // Marking the grant as given after a failure would leave the new player without a bottle
            // and behind the loading screen for the rest of the run: the read and the grant go again.
            if (alive())
                startUp_.RetryRead(StartUpSequence::Step::PlayerData, error, [this] { GetUserInventory(); });
        });
}

panels::InfoDialog* BottleStore::Dialog() const {
    if (scene_.popUpPanel) return scene_.popUpPanel;
    panels::SharedUIManager* registry = panels::SharedUIManager::Instance();
    return registry ? registry->_popUpPanel : nullptr;
}

void BottleStore::BuyBottle(int amt, int id) { BuyManager(ItemCatalog::kMode, amt, id); }

void BottleStore::BuyManager(const std::string& mode, int coin, int id) {
    startUp_.ShowOverlay(true);
    const std::vector<engine::GameObject*>& cells = tables_.Balls;
    if (mode != ItemCatalog::kMode || id < 0 || id >= static_cast<int>(cells.size()) ||
        !cells[static_cast<std::size_t>(id)]) {
        engine::LogError("purchase of unknown cell " + std::to_string(id) + " in " + mode);
        startUp_.ShowOverlay(false);
        return;
    }
    tables_.choosenitem = cells[static_cast<std::size_t>(id)]->name;
    PurchaseRequest request{id, CellNames(), coin > 0 ? std::optional<int>(coin) : std::nullopt};
    // Decided on the service's thread, possibly more than once; the last attempt's outcome is the one
    // that committed or aborted, and it is read only after the reply arrives.
    auto outcome = std::make_shared<PurchaseOutcome>();
    db_.RunTransactionWithReads(
        PlayerDocument::kCollection, PlayerDocument::DocumentId(), {{kCatalogCollection, kCatalogDocument}},
        [outcome, request = std::move(request)](const DocumentSnapshot& player,
                                                const std::vector<DocumentSnapshot>& reads) {
            *outcome = BottlePurchase::Decide(request, player, reads.at(0));
            return BottlePurchase::Decision(*outcome);
        },
        [this, outcome, alive = alive_.Watch()](const DocumentSnapshot& committed) {
            if (!alive()) return;
            if (outcome->paidInCoins) {
                engine::LogInfo("spent " + std::to_string(outcome->coins.before - outcome->coins.after) +
                                " coins on " + outcome->item + ": " + std::to_string(outcome->coins.before) +
                                " -> " + std::to_string(outcome->coins.after));
            } else {
                engine::LogInfo("granted " + outcome->item + " for an advert");
            }
            document_.ShowBalance(committed);
            BottleCallBack();
        },
        [this, outcome, alive = alive_.Watch()](const platform::ServiceError& error) {
            if (!alive()) return;
            const bool refused =
                error.code == platform::ErrorCode::Aborted && outcome->verdict != PurchaseVerdict::Bought;
            // A failed reply says nothing of whether the purchase went through (its reply may have been
            // lost after the commit); the store reads what is stored either way.
            if (!refused) engine::LogError("purchase: " + error.ErrorMessage);
            PurchaseRefused(*outcome, !refused);
        });
}

void BottleStore::PurchaseRefused(const PurchaseOutcome& outcome, bool failed) {
    startUp_.ShowOverlay(false);
    ReadStoreAgain();
    if (failed) {
        // A purchase decided as bought may have been stored with only its reply lost: what the store
        // reads back says whether it went through. One that was never decided did not.
        if (outcome.verdict == PurchaseVerdict::Bought) {
            host_.StartCoroutine(TellUnlessStored(outcome.item));
        } else {
            TellPurchaseFailed();
        }
        return;
    }
    switch (outcome.verdict) {
        case PurchaseVerdict::NotPaid:
            if (outcome.coins.verdict == CoinVerdict::NotEnoughCoins) {
                engine::LogInfo("purchase refused: not enough coins (" +
                                std::to_string(outcome.coins.before) + ")");
                if (scene_.Lowamount) scene_.Lowamount->SetActive(true);
                return;
            }
            break;
        case PurchaseVerdict::AlreadyOwned:
        case PurchaseVerdict::NothingToGive:
            // Nothing went wrong: the store shows the bottles as stored.
            engine::LogInfo("purchase: " + outcome.why);
            return;
        default:
            break;
    }
    engine::LogError("purchase refused, nothing written: " + outcome.why);
    TellPurchaseFailed();
}

engine::Routine BottleStore::TellUnlessStored(std::string item) {
    co_await engine::WaitUntil{[this] { return tables_.inventoryloaded; }};
    const std::vector<std::string> names = CellNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] != item || !tables_.bact[i]) continue;
        engine::LogInfo("the purchase of " + item + " went through; only its reply was lost");
        co_return;
    }
    TellPurchaseFailed();
}

void BottleStore::TellPurchaseFailed() {
    if (panels::InfoDialog* dialog = Dialog()) {
        dialog->ShowAsInfo(kPurchaseFailedTitle, kPurchaseFailed, nullptr);
    } else {
        engine::LogWarning(kPurchaseFailed);
    }
}

// After a purchase, and after one that failed or was refused (the store's copies may then be behind what
// is stored: another game bought, a reply was lost after its commit), the prices and bottles are read
// again and every cell shows them once they are in.
void BottleStore::ReadStoreAgain() {
    GetItems();
    for (engine::GameObject* cell : tables_.Balls)
        if (auto* inventory = cell ? cell->GetComponent<Inventory>() : nullptr) inventory->checkupdate();
    tables_.inventoryloaded = false;
}

bool BottleStore::Unowned(std::size_t cell) const {
    return cell < tables_.Balls.size() && cell < tables_.bact.size() && tables_.Balls[cell] &&
           !tables_.bact[cell];
}

bool BottleStore::HasBottleToGive() const {
    for (std::size_t i = 0; i < tables_.Balls.size(); ++i)
        if (Unowned(i)) return true;
    return false;
}

std::vector<int> BottleStore::UnownedCells() const {
    std::vector<int> unowned;
    for (std::size_t i = 0; i < tables_.Balls.size(); ++i)
        if (Unowned(i)) unowned.push_back(static_cast<int>(i));
    return unowned;
}

// A bottle drawn among all of them would often be one the player owns, and the advert would have paid
// nothing: the draw is among the bottles not owned, made when the reward arrives (a purchase may have
// landed while the advert played).
void BottleStore::BuyBottle_ads() {
    if (!HasBottleToGive()) {
        engine::LogInfo("free bottle: every bottle is owned; no advert shown");
        return;
    }
    if (!monetisation::RewardedVideoReady(Dialog())) return;
    monetisation::AdmobBanner::admob()->showshopReward([this, alive = alive_.Watch()](bool rewarded) {
        if (!alive() || !rewarded) return;
        const std::vector<int> unowned = UnownedCells();
        if (unowned.empty()) {
            engine::LogWarning("free bottle: every bottle is owned by now; nothing to give");
            return;
        }
        const int pick = engine().random.Range(0, static_cast<int>(unowned.size()));
        BuyManager(ItemCatalog::kMode, 0, unowned[static_cast<std::size_t>(pick)]);
    });
}

// The purchase is stored: the cells are read again and each celebrates.
void BottleStore::BottleCallBack() {
    ReadStoreAgain();
    for (std::size_t i = 0; i < tables_.Balls.size(); ++i) host_.StartCoroutine(Playeffects());
}

engine::Routine BottleStore::Playeffects() {
    co_await engine::WaitUntil{[this] { return tables_.inventoryloaded && !startUp_.OverlayShown(); }};
    if (!scene_.fireworkblue) co_return;
    engine::GameObject& firework = *scene_.fireworkblue;
    engine::Scene& scene = engine().scene();
    engine::GameObject& effect = scene.Instantiate(
        firework, firework.transform.Parent() ? &firework.transform.Parent()->gameObject() : nullptr);
    engine::ObjectRef played(&effect);
    co_await engine::WaitForSeconds{scene_.fireworkDuration};
    if (engine::GameObject* done = played.Get()) scene.Destroy(*done);
}

}  // namespace economy
