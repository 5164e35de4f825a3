#include "economy/BottleStore.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "EconomyJobs.h"
#include "economy/PlayerDocument.h"
#include "engine/LogCapture.h"

namespace economy::testing {
namespace {

using platform::docdb::DocMap;
using platform::docdb::DocValue;

constexpr int kCells = 8;

struct PurchaseCase {
    const char* what;
    int cell;
    std::set<int> owned;
    const char* grants;  // the bottle recorded, none when the purchase can give nothing
    const char* logged;
    friend void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.what; }
};

// Eight store cells, "Cube01" to "Cube08", and a stored player with 300 coins and the starter bottle.
class BottleStoreTest : public EconomyJobs, public ::testing::WithParamInterface<PurchaseCase> {
protected:
    BottleStoreTest()
        : document(db, startUp, {data, noLabels, noLabels, inventoryloaded}, nullptr, [] {}),
          store(host, db, document, startUp, {cells, bcost, bact, choosenitem, inventoryloaded, given}, {}) {
        for (int i = 1; i <= kCells; ++i) cells.push_back(&Create(std::string("Cube0") + std::to_string(i)));
        store.MakeTables();
        DocMap stored = FirebaseData::NewPlayer(std::nullopt, kPlayFabId).ToDocument();
        stored["TotalCoin"] = DocValue("300");
        stored["Purchase"] = DocMap{{"Cube", DocMap{{"Cube01", DocMap{{"currency", "CN"}}}}}};
        WriteStoredPlayer(stored);
    }

    platform::docdb::DocumentSnapshot Stored() {
        platform::docdb::DocumentStore stored(dir.Path() /
                                              platform::docdb::EmbeddedDocumentDatabase::kFileName);
        return stored.Get(PlayerDocument::kCollection, globals.session.DocumentId()).Value();
    }
    std::set<std::string> Recorded() {
        const auto player = Stored();
        std::set<std::string> items;
        for (const auto& [item, how] : *player.Field("Purchase")->AsMap()->at("Cube").AsMap())
            items.insert(item);
        return items;
    }

    std::vector<engine::GameObject*> cells;
    std::vector<engine::Text*> noLabels;
    std::vector<int> bcost;
    std::vector<bool> bact;
    std::string choosenitem;
    bool inventoryloaded = false;
    bool given = false;
    FirebaseData data;
    PlayerDocument document;
    BottleStore store;
};

// A purchase settles what it grants before any coin moves: one that can give nothing spends nothing
// and takes down the overlay it put up, which no reload would close.
TEST_P(BottleStoreTest, APurchaseSpendsOnlyWhenItRecordsABottle) {
    const PurchaseCase& c = GetParam();
    for (int i : c.owned) bact[static_cast<std::size_t>(i)] = true;
    engine::testing::LogCapture log;

    store.BuyManager("Cube", 100, c.cell);
    EXPECT_EQ(loading.ActiveSelf(), c.grants != nullptr);
    RunFrames(10);

    std::set<std::string> expected{"Cube01"};
    if (c.grants) expected.insert(c.grants);
    EXPECT_EQ(Recorded(), expected);
    EXPECT_EQ(*Stored().Field("TotalCoin"), DocValue(c.grants ? "200" : "300"));
    EXPECT_EQ(log.CountContaining(c.logged), 1);
}

std::set<int> AllCells() {
    std::set<int> all;
    for (int i = 0; i < kCells; ++i) all.insert(i);
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BottleStoreTest,
    ::testing::Values(
        PurchaseCase{"a locked bottle", 3, {0}, "Cube04", "spent 100 coins on Cube04: 300 -> 200"},
        PurchaseCase{
            "an owned bottle among the first five", 2, {0, 2}, "Cube02", "spent 100 coins on Cube02"},
        PurchaseCase{"an owned bottle past the first five", 7, {0, 7}, nullptr, "nothing spent"},
        PurchaseCase{"an owned bottle with every bottle owned", 2, AllCells(), nullptr, "nothing spent"},
        PurchaseCase{"a cell the store does not have", kCells, {0}, nullptr, "purchase of unknown cell 8"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace economy::testing
