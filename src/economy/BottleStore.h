#pragma once

#include <string>
#include <vector>

#include "economy/AliveToken.h"
#include "economy/BottlePurchase.h"
#include "engine/core/Routine.h"

namespace engine {
class Behaviour;
class Engine;
class GameObject;
}  // namespace engine
namespace panels {
class InfoDialog;
}
namespace platform::docdb {
class DocumentDatabase;
}

namespace economy {

class PlayerDocument;
class StartUpSequence;

// The bottle store: the price list and the player's bottles as one price and one ownership flag per
// store cell, the starter bottle for a new player, a purchase for coins or for a rewarded advert with
// its refusal paths, and the celebration once a purchase is stored.
//
// A purchase is one transaction on the player document that also reads the stored price list
// (BottlePurchase decides it): the spend and the record are one write, an owned bottle is never paid for
// again, and after a purchase that failed or was refused the store reads what is stored.
//
// A plain object owned by AssetsManager: its waits are routines of the owner and its tables are the
// owner's fields, which the store cells read. It shows balances through the player document and leaves
// a failed read to the start-up to try again.
class BottleStore {
public:
    static constexpr const char* kCatalogCollection = "Catalog";
    static constexpr const char* kCatalogDocument = "Items";
    static constexpr const char* kPurchaseFailedTitle = "Store";
    static constexpr const char* kPurchaseFailed = "The purchase did not go through. Please try again.";

    // The cells (named by their item id, in store order) and what the store keeps about them.
    struct Tables {
        const std::vector<engine::GameObject*>& Balls;
        std::vector<int>& bcost;
        std::vector<bool>& bact;
        std::string& choosenitem;
        bool& inventoryloaded;
        bool& given;
    };
    // Scene objects, set while the scene is built.
    struct SceneObjects {
        engine::GameObject* Lowamount = nullptr;
        panels::InfoDialog* popUpPanel = nullptr;  // says when a purchase failed; default: the shared one
        engine::GameObject* fireworkblue = nullptr;
        float fireworkDuration = 1.2f;
    };

    // `host` runs the waits and gives the engine.
    BottleStore(engine::Behaviour& host, platform::docdb::DocumentDatabase& db, PlayerDocument& document,
                StartUpSequence& startUp, Tables tables, SceneObjects scene);

    // One price and one ownership flag per cell, before anything is read.
    void MakeTables();

    // Prices, then the player's bottles, then the player document.
    void GetItems();
    void GetUserInventory();

    void BuyBottle(int amt, int id);
    void BuyManager(const std::string& mode, int coin, int id);
    // A free bottle for a rewarded advert: drawn among the bottles the player does not own; without one
    // no advert is shown.
    void BuyBottle_ads();
    void BottleCallBack();

    // The cells whose bottle the player does not own, as the store last read them, in store order.
    std::vector<int> UnownedCells() const;
    // Asked every frame the store shows, so it looks without building a list.
    bool HasBottleToGive() const;

    engine::Routine Playeffects();

private:
    // A cell showing a bottle the player does not own.
    bool Unowned(std::size_t cell) const;
    void GrantStarterBottle();
    engine::Routine FirstTime();
    void PurchaseRefused(const PurchaseOutcome& outcome, bool failed);
    engine::Routine TellUnlessStored(std::string item);
    void TellPurchaseFailed();
    void ReadStoreAgain();
    std::vector<std::string> CellNames() const;
    panels::InfoDialog* Dialog() const;
    engine::Engine& engine() const;

    engine::Behaviour& host_;
    platform::docdb::DocumentDatabase& db_;
    PlayerDocument& document_;
    StartUpSequence& startUp_;
    Tables tables_;
    SceneObjects scene_;
    AliveToken alive_;
};

}  // namespace economy
