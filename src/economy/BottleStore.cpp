#include "economy/BottleStore.h"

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

void BottleStore::GrantStarterBottle() {
    db_.Update(
        PlayerDocument::kCollection, PlayerDocument::DocumentId(),
        ItemCatalog::StarterGrant(GlobalValues::kStarterBottle),
        [this, alive = alive_.Watch()](const platform::EmptyResult&) {
            if (!alive()) return;
            tables_.given = true;
            GetUserInventory();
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
    // The item is settled before any coin moves, and the spend and the record are one write.
    const auto item = ItemCatalog::ItemToGrant(id, tables_.choosenitem, CellNames(), tables_.bact);
    if (!item) {
        engine::LogInfo("every bottle this purchase could give is owned already; nothing spent");
        startUp_.ShowOverlay(false);
        return;
    }
    document_.ChangeCoins(
        true, coin,
        [this, coin, item = *item](const CoinChange& change, const DocumentSnapshot* committed,
                                   const platform::ServiceError* failure) {
            if (!committed) {
                if (failure) engine::LogError("purchase: " + failure->ErrorMessage);
                PurchaseRefused(change, failure != nullptr);
                return;
            }
            engine::LogInfo("spent " + std::to_string(coin) + " coins on " + item + ": " +
                            std::to_string(change.before) + " -> " + std::to_string(change.after));
            document_.ShowBalance(*committed);
            BottleCallBack();
        },
        ItemCatalog::PurchaseRecord(*item));
}

void BottleStore::PurchaseRefused(const CoinChange& change, bool failed) {
    // Nothing was spent, so nothing is granted; the overlay the purchase put up goes away again.
    startUp_.ShowOverlay(false);
    if (!failed && change.verdict == CoinVerdict::NotEnoughCoins) {
        engine::LogInfo("purchase refused: not enough coins (" + std::to_string(change.before) + ")");
        if (scene_.Lowamount) scene_.Lowamount->SetActive(true);
        return;
    }
    if (!failed)
        engine::LogError(std::string("purchase refused, nothing written: ") +
                         CoinVerdictText(change.verdict));
    if (panels::InfoDialog* dialog = Dialog()) {
        dialog->ShowAsInfo(kPurchaseFailedTitle, kPurchaseFailed, nullptr);
    } else {
        engine::LogWarning(kPurchaseFailed);
    }
}

void BottleStore::BuyBottle_ads() {
    if (!monetisation::RewardedVideoReady(Dialog())) return;
    monetisation::AdmobBanner::admob()->showshopReward([this, alive = alive_.Watch()](bool rewarded) {
        if (!alive() || !rewarded || tables_.Balls.empty()) return;
        const int index = engine().random.Range(0, static_cast<int>(tables_.Balls.size()));
        BuyManager(ItemCatalog::kMode, 0, index);
    });
}

// The purchase is stored: the cells are read again and each celebrates.
void BottleStore::BottleCallBack() {
    GetItems();
    for (engine::GameObject* cell : tables_.Balls) {
        if (auto* inventory = cell ? cell->GetComponent<Inventory>() : nullptr) inventory->checkupdate();
        tables_.inventoryloaded = false;
        host_.StartCoroutine(Playeffects());
    }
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
