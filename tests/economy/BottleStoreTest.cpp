#include "economy/BottleStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "EconomyJobs.h"
#include "economy/ItemCatalog.h"
#include "economy/PlayerDocument.h"
#include "engine/LogCapture.h"
#include "monetisation/AdmobBanner.h"
#include "panels/InfoDialog.h"
#include "platform/faults/FaultyDocumentDatabase.h"

namespace economy::testing {
namespace {

using platform::docdb::DocMap;
using platform::docdb::DocValue;

constexpr int kCells = 8;
constexpr int kPrice = 100;

struct PurchaseCase {
    const char* what;
    int cell;
    int price;             // the price the player confirmed; 0 for a bottle paid by an advert
    std::set<int> stored;  // the bottles the stored document owns (the screen knows only of "Cube01")
    const char* grants;    // the bottle recorded, none when the purchase can give nothing
    const char* logged;
    bool told;  // whether the player is told the purchase did not go through
    friend void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.what; }
};

// What the store tells the player when a purchase did not go through.
class RecordingDialog : public panels::InfoDialog {
public:
    int shown = 0;
    std::string message;
    void ShowAsInfo(const std::string&, const std::string& text, std::function<void()>) override {
        ++shown;
        message = text;
    }
};

std::string CellName(int index) { return "Cube0" + std::to_string(index + 1); }

// A store advert that is always ready and pays at once; counts the adverts it was asked for.
class ReadyStoreAdverts : public monetisation::AdmobBanner {
public:
    int shown = 0;
    bool isloaded() override { return true; }
    void showshopReward(Completed completed) override {
        ++shown;
        Finish(completed, true);
    }
};

// Eight store cells, "Cube01" to "Cube08", a price list where "Cube01" is free and every other bottle
// costs 100, and a stored player with 300 coins and the starter bottle.
class BottleStoreTest : public EconomyJobs {
protected:
    BottleStoreTest()
        : document(db, startUp, {data, noLabels, noLabels, inventoryloaded}, nullptr, [] {}),
          store(host, db, document, startUp, {cells, bcost, bact, choosenitem, inventoryloaded, given},
                {nullptr, &dialog, nullptr, 1.2f}) {
        DocMap prices;
        for (int i = 0; i < kCells; ++i) {
            cells.push_back(&Create(CellName(i)));
            prices[CellName(i)] = DocMap{{"Price", i == 0 ? 0 : kPrice}};
        }
        store.MakeTables();
        WriteStored("Catalog", "Items", DocMap{{"Cube", prices}});
        WriteStoredPlayer(Player({0}));
    }

    static DocMap Player(const std::set<int>& owned) {
        DocMap stored = FirebaseData::NewPlayer(std::nullopt, kPlayFabId).ToDocument();
        stored["TotalCoin"] = DocValue("300");
        DocMap bottles;
        for (int i : owned) bottles[CellName(i)] = DocMap{{"currency", i == 0 ? "CN" : "CS"}};
        stored["Purchase"] = DocMap{{"Cube", bottles}};
        return stored;
    }
    void WriteStored(const std::string& collection, const std::string& id, const DocMap& document) {
        platform::docdb::DocumentStore stored(dir.Path() /
                                              platform::docdb::EmbeddedDocumentDatabase::kFileName);
        ASSERT_TRUE(stored.Set(collection, id, document, platform::docdb::SetOptions::Overwrite).Ok());
    }
    platform::docdb::DocumentSnapshot Stored() {
        platform::docdb::DocumentStore stored(dir.Path() /
                                              platform::docdb::EmbeddedDocumentDatabase::kFileName);
        return stored.Get(PlayerDocument::kCollection, globals.session.DocumentId()).Value();
    }
    std::set<std::string> Recorded() {
        const auto player = Stored();
        std::set<std::string> items;
        const DocValue* purchase = player.Field("Purchase");
        if (!purchase) return items;
        for (const auto& [item, how] : *purchase->AsMap()->at("Cube").AsMap()) items.insert(item);
        return items;
    }
    std::string StoredCoins() { return *Stored().Field("TotalCoin")->AsText(); }

    // The same store over a document database with faults.
    struct FaultyStore {
        FaultyStore(BottleStoreTest& test, platform::FaultSettings faults)
            : db(std::make_unique<platform::docdb::EmbeddedDocumentDatabase>(
                     test.engine_.mainThread, EconomyJobs::DatabaseOptions(test.dir)),
                 platform::FaultInjector::Make(test.engine_.mainThread, faults, "document database")),
              document(db, test.startUp, {test.data, test.noLabels, test.noLabels, test.inventoryloaded},
                       nullptr, [] {}),
              store(test.host, db, document, test.startUp,
                    {test.cells, test.bcost, test.bact, test.choosenitem, test.inventoryloaded, test.given},
                    {nullptr, &test.dialog, nullptr, 1.2f}) {}

        platform::FaultyDocumentDatabase db;
        PlayerDocument document;
        BottleStore store;
    };

    std::vector<engine::GameObject*> cells;
    std::vector<engine::Text*> noLabels;
    std::vector<int> bcost;
    std::vector<bool> bact;
    std::string choosenitem;
    bool inventoryloaded = false;
    bool given = false;
    FirebaseData data;
    RecordingDialog dialog;
    PlayerDocument document;
    BottleStore store;
};

class BottleStorePurchaseTest : public BottleStoreTest, public ::testing::WithParamInterface<PurchaseCase> {};

// The purchase decides from the stored document and the stored price list, never from the screen's
// copies: a bottle the document owns is not paid for again, and a bottle is charged what the list says.
TEST_P(BottleStorePurchaseTest, APurchaseSpendsOnlyWhenItRecordsABottle) {
    const PurchaseCase& c = GetParam();
    WriteStoredPlayer(Player(c.stored));
    bact[0] = true;
    engine::testing::LogCapture log;

    store.BuyManager("Cube", c.price, c.cell);
    RunFrames(10);

    std::set<std::string> expected;
    for (int i : c.stored) expected.insert(CellName(i));
    if (c.grants) expected.insert(c.grants);
    EXPECT_EQ(Recorded(), expected);
    EXPECT_EQ(StoredCoins(), std::to_string(300 - (c.grants ? c.price : 0)));
    EXPECT_EQ(log.CountContaining(c.logged), 1);
    EXPECT_EQ(dialog.shown, c.told ? 1 : 0);
}

std::set<int> AllCells() {
    std::set<int> all;
    for (int i = 0; i < kCells; ++i) all.insert(i);
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BottleStorePurchaseTest,
    ::testing::Values(
        PurchaseCase{
            "a locked bottle", 3, kPrice, {0}, "Cube04", "spent 100 coins on Cube04: 300 -> 200", false},
        PurchaseCase{"a bottle the document owns though the screen shows it locked",
                     2,
                     kPrice,
                     {0, 2},
                     nullptr,
                     "Cube03 is owned already; nothing spent",
                     false},
        PurchaseCase{"a price the stored list does not hold",
                     3,
                     60,
                     {0},
                     nullptr,
                     "Cube04 costs 100, not the 60 shown; nothing spent",
                     true},
        PurchaseCase{"an advert's pick that is owned, among the first five",
                     2,
                     0,
                     {0, 2},
                     "Cube02",
                     "granted Cube02",
                     false},
        PurchaseCase{"an advert's pick that is owned, past the first five",
                     7,
                     0,
                     {0, 7},
                     nullptr,
                     "nothing spent",
                     false},
        PurchaseCase{"an advert's pick with every bottle owned", 2, 0, AllCells(), nullptr, "nothing spent",
                     false},
        PurchaseCase{"a cell the store does not have",
                     kCells,
                     kPrice,
                     {0},
                     nullptr,
                     "purchase of unknown cell 8",
                     false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A network may lose the reply of a purchase that went through. The player is not told it failed once
// the store reads it back as bought, and buying again (the screen may still show it locked) charges
// nothing.
TEST_F(BottleStoreTest, APurchaseRetriedAfterItsReplyWasLostChargesOnce) {
    FaultyStore losing(*this, {0, 0.0, 1.0, 1});
    bact[0] = true;
    losing.store.BuyManager("Cube", kPrice, 1);
    RunFrames(10);
    EXPECT_EQ(StoredCoins(), "200");

    engine::testing::LogCapture log;
    store.BuyManager("Cube", kPrice, 1);
    ASSERT_TRUE(RunUntil([&] { return inventoryloaded; }));
    RunFrames(1);
    EXPECT_EQ(StoredCoins(), "200");
    EXPECT_EQ(Recorded(), (std::set<std::string>{"Cube01", "Cube02"}));
    EXPECT_EQ(log.CountContaining("Cube02 is owned already; nothing spent"), 1);
    EXPECT_EQ(log.CountContaining("the purchase of Cube02 went through; only its reply was lost"), 1);
    EXPECT_TRUE(bact[1]) << "the screen reads the ownership again and shows the bottle owned";
    EXPECT_EQ(dialog.shown, 0);
}

TEST_F(BottleStoreTest, APurchaseThatNeverReachedTheServiceIsToldAsFailed) {
    FaultyStore unreachable(*this, {0, 1.0, 0.0, 1});
    bact[0] = true;
    unreachable.store.BuyManager("Cube", kPrice, 1);
    RunFrames(10);
    EXPECT_EQ(StoredCoins(), "300");
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(dialog.message, BottleStore::kPurchaseFailed);
}

// The free bottle is drawn among the bottles the player lacks, so every advert watched for one pays one,
// wherever in the store it is; once every bottle is owned no advert is offered for one.
TEST_F(BottleStoreTest, EveryFreeBottleIsOneThePlayerLacked) {
    auto& adverts = Create("Adverts").AddComponent<ReadyStoreAdverts>();
    WriteStoredPlayer(Player({0, 1, 2, 3, 4, 5}));
    store.GetItems();
    ASSERT_TRUE(RunUntil([&] { return inventoryloaded; }));
    auto owned = [&] { return std::count(bact.begin(), bact.end(), true); };
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(store.HasBottleToGive());
        store.BuyBottle_ads();
        ASSERT_TRUE(RunUntil([&] { return inventoryloaded && owned() == 6 + round; })) << "round " << round;
    }
    std::set<std::string> all;
    for (int i = 0; i < kCells; ++i) all.insert(CellName(i));
    EXPECT_EQ(Recorded(), all);
    EXPECT_EQ(StoredCoins(), "300");

    EXPECT_FALSE(store.HasBottleToGive());
    store.BuyBottle_ads();
    RunFrames(5);
    EXPECT_EQ(adverts.shown, 2) << "no advert for a bottle when none is left to give";
}

// The starter bottle is given only to a document that still has no bottles when the grant commits: a
// purchase that lands between the inventory read and the grant (another game on the folder) stays.
TEST_F(BottleStoreTest, TheStarterGrantNeverOverwritesBottlesStoredMeanwhile) {
    DocMap fresh = FirebaseData::NewPlayer(std::nullopt, kPlayFabId).ToDocument();
    WriteStoredPlayer(fresh);
    store.GetUserInventory();
    ASSERT_TRUE(engine_.mainThread.WaitForExpected(std::chrono::seconds(10)));
    WriteStoredPlayer(Player({0, 4}));

    ASSERT_TRUE(RunUntil([&] { return inventoryloaded; }));
    EXPECT_EQ(Recorded(), (std::set<std::string>{"Cube01", "Cube05"}));
    EXPECT_EQ(StoredCoins(), "300");
    EXPECT_TRUE(bact[4]);
}

}  // namespace
}  // namespace economy::testing
