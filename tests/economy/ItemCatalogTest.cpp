/*
 * Checks the plain data rules behind the store and the game promotions, without an engine or a
 * database. The catalogue functions work on documents plus vectors indexed by cell: prices and
 * ownership are filled in from documents, and a purchase is then resolved to the bottle it grants.
 * The promotion tests cover which game a stored count selects and how a document becomes several
 * lists that share one index.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "economy/ItemCatalog.h"
#include "economy/PromotionList.h"

namespace economy {
namespace {

using platform::docdb::DocMap;
using platform::docdb::DocValue;

// The position in this list is the cell index used by the price and ownership vectors, so Cube01
// is index 0 and all three must have the same length.
const std::vector<std::string> kCells = {"Cube01", "Cube02", "Cube03", "Cube04",
                                         "Cube05", "Cube06", "Cube07", "Cube08"};

DocMap Priced(DocMap items) { return DocMap{{"Cube", std::move(items)}, {"Themes", DocMap{}}}; }

// The text "150" is accepted as a price, unrelated fields are ignored, and Cube99, which has no
// cell, is passed over without an error. An empty result string means success.
TEST(ItemCatalogTest, PricesGoToTheCellsOfTheirNameAndFreeBottlesAreOwned) {
    std::vector<int> bcost(kCells.size(), 0);
    std::vector<bool> bact(kCells.size(), false);
    const DocMap catalog = Priced({{"Cube01", DocMap{{"Price", 0}}},
                                   {"Cube02", DocMap{{"Price", 100}}},
                                   {"Cube03", DocMap{{"Price", "150"}, {"Colour", "red"}}},
                                   {"Cube04", DocMap{{"Colour", "blue"}}},
                                   {"Cube99", DocMap{{"Price", 5}}}});
    EXPECT_EQ(ItemCatalog::ApplyPrices(catalog, kCells, bcost, bact), "");
    EXPECT_EQ(bcost, (std::vector<int>{0, 100, 150, 0, 0, 0, 0, 0}));
    // Cube04 has no price: free and owned. Cube05 is missing from the list: price 0 but not owned.
    EXPECT_EQ(bact, (std::vector<bool>{true, false, false, true, false, false, false, false}));
}

// A failure must leave both vectors untouched, even where a good entry sits beside the bad one:
// Cube02 at 100 is valid, but the 1.5 for Cube03 rejects the whole list. The vectors start at 7
// and false so that a partial write would show.
TEST(ItemCatalogTest, ABrokenPriceListChangesNothing) {
    const DocMap cases[] = {
        DocMap{{"Items", DocMap{}}},
        Priced({{"Cube02", DocMap{{"Price", 100}}}, {"Cube03", DocMap{{"Price", 1.5}}}}),
        Priced({{"Cube02", DocMap{{"Price", "cheap"}}}}),
        Priced({{"Cube02", DocMap{{"Price", DocValue(std::int64_t{1} << 40)}}}}),
    };
    for (const DocMap& catalog : cases) {
        std::vector<int> bcost(kCells.size(), 7);
        std::vector<bool> bact(kCells.size(), false);
        EXPECT_NE(ItemCatalog::ApplyPrices(catalog, kCells, bcost, bact), "") << DocMapToJson(catalog).dump();
        EXPECT_EQ(bcost, std::vector<int>(kCells.size(), 7));
        EXPECT_EQ(bact, std::vector<bool>(kCells.size(), false));
    }
}

// Ownership is a union: Cube08 was already owned and stays so although the map does not list it.
// Being listed is enough whatever the entry holds, as Cube01 and Cube05 show with different
// contents, and Cube42 has no cell and is ignored.
TEST(ItemCatalogTest, OwnershipComesFromThePurchaseMapAndIsOnlyAdded) {
    std::vector<bool> bact(kCells.size(), false);
    bact[7] = true;
    const DocValue purchase = DocMap{{"Cube", DocMap{{"Cube01", ItemCatalog::StarterGrant("Cube01")},
                                                     {"Cube05", DocMap{{"currency", "CS"}}},
                                                     {"Cube42", DocMap{}}}}};
    ItemCatalog::ApplyOwnership(purchase, kCells, bact);
    EXPECT_EQ(bact, (std::vector<bool>{true, false, false, false, true, false, false, true}));
}

// Cells 0, 1, 2 and 7 are owned. Index 3 is free and is granted as chosen, while index 2 is taken
// and moves on to Cube04. Index 7 grants nothing even though Cube04 is still free, and 8 lies past
// the last cell.
TEST(ItemCatalogTest, APurchaseGrantsTheChosenBottleOrTheFirstOneNotOwned) {
    std::vector<bool> bact(kCells.size(), false);
    bact[0] = bact[1] = bact[2] = bact[7] = true;
    struct Case {
        int index;
        std::optional<std::string> granted;
    };
    const Case cases[] = {{3, "Cube04"}, {2, "Cube04"}, {4, "Cube05"}, {7, std::nullopt}, {8, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(ItemCatalog::ItemToGrant(c.index, kCells[std::min<std::size_t>(c.index, 7)], kCells, bact),
                  c.granted)
            << "cell " << c.index;
    // With every bottle owned there is nothing left to fall back on, so no item is granted.
    const std::vector<bool> all(kCells.size(), true);
    EXPECT_EQ(ItemCatalog::ItemToGrant(1, "Cube02", kCells, all), std::nullopt);
}

// Both records nest the bottle under Purchase and then Cube, the level where ownership is looked
// up. The starter's entry also carries its ItemId and a Price of 0.
TEST(ItemCatalogTest, TheRecordsHaveTheStoredShape) {
    EXPECT_EQ(ItemCatalog::PurchaseRecord("Cube03"),
              (DocMap{{"Purchase", DocMap{{"Cube", DocMap{{"Cube03", DocMap{{"currency", "CS"}}}}}}}}));
    EXPECT_EQ(ItemCatalog::StarterGrant("Cube01"),
              (DocMap{{"Purchase", DocMap{{"Cube", DocMap{{"Cube01", DocMap{{"ItemId", "Cube01"},
                                                                            {"Price", 0},
                                                                            {"currency", "CN"}}}}}}}}));
}

// A stored count outside the list restarts at 0 instead of being reduced by a remainder: 7 with 2
// games shows index 0, where 7 modulo 2 would give 1. The next count is the shown index plus one,
// so after the last of 3 games it is 3, which wraps on the following call.
TEST(PromotionListTest, TheStoredCountPicksTheGameAndWrapsPastTheEnd) {
    struct Case {
        int stored;
        std::size_t games;
        std::size_t shown;
        int next;
    };
    const Case cases[] = {{0, 3, 0, 1}, {1, 3, 1, 2}, {2, 3, 2, 3},
                          {3, 3, 0, 1}, {7, 2, 0, 1}, {-4, 2, 0, 1}};
    for (const Case& c : cases) {
        const auto pick = PromotionList::Next(c.stored, c.games);
        EXPECT_EQ(pick.index, c.shown) << c.stored << " of " << c.games;
        EXPECT_EQ(pick.nextCount, c.next) << c.stored << " of " << c.games;
    }
}

// The four lists are read by a common index, so an entry must add to all of them or to none. Beta
// lacks its Url and Delta is not a map, so both are only named in skipped, and Gamma lands at
// index 1 in every list.
TEST(PromotionListTest, IncompleteEntriesAreSkippedSoTheListsStayAligned) {
    const DocMap document{
        {"Alpha", DocMap{{"Image", "a.mp4"}, {"Url", "a-store"}, {"AppImage", "a.png"}, {"Extra", 1}}},
        {"Beta", DocMap{{"Image", "b.mp4"}, {"AppImage", "b.png"}}},
        {"Delta", "not a map"},
        {"Gamma", DocMap{{"Image", "g.mp4"}, {"Url", "g-store"}, {"AppImage", "g.png"}}},
    };
    PromotionList list;
    std::vector<std::string> skipped;
    list.Append(document, skipped);
    EXPECT_EQ(list.ourgamename, (std::vector<std::string>{"Alpha", "Gamma"}));
    EXPECT_EQ(list.ourgameVideoUrl, (std::vector<std::string>{"a.mp4", "g.mp4"}));
    EXPECT_EQ(list.ourgameAppUrl, (std::vector<std::string>{"a-store", "g-store"}));
    EXPECT_EQ(list.ourgameimageAppUrl, (std::vector<std::string>{"a.png", "g.png"}));
    EXPECT_EQ(skipped, (std::vector<std::string>{"Beta", "Delta"}));
}

}  // namespace
}  // namespace economy
