/*
 * Turns price and purchase documents into per-cell tables, chooses the bottle a purchase records
 * and builds the maps that record it. The functions keep no state of their own. The caller passes
 * the cell names with bcost and bact, which need at least as many entries as there are cells
 * because they are indexed without a check. Ownership is only switched on here, so the order of
 * ApplyPrices and ApplyOwnership does not change which cells end up owned.
 */
#include "economy/ItemCatalog.h"

#include <limits>

#include "economy/FirebaseData.h"

namespace economy {

namespace {

using platform::docdb::DocMap;
using platform::docdb::DocValue;

// A price as the price list may hold it; empty when it is neither an integer nor decimal text.
std::optional<int> ReadPrice(const DocValue& value) {
    if (auto integer = value.AsInteger()) {
        // Checked before the cast, which on a 32-bit int would turn 4294967296 into 0 and so make
        // the bottle free.
        if (*integer < std::numeric_limits<int>::min() || *integer > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(*integer);
    }
    if (const std::string* text = value.AsText()) return ParseCoins(*text);
    return std::nullopt;
}

}  // namespace

std::string ItemCatalog::ApplyPrices(const DocMap& catalog, const std::vector<std::string>& cells,
                                     std::vector<int>& bcost, std::vector<bool>& bact) {
    auto field = catalog.find(kMode);
    const DocMap* items = field == catalog.end() ? nullptr : field->second.AsMap();
    if (!items) return "the price list has no \"Cube\" map";
    // The work is done on copies, because a bad price may turn up after earlier items have been
    // applied.
    std::vector<int> prices = bcost;
    std::vector<bool> owned = bact;
    for (const auto& [itemId, entry] : *items) {
        int price = 0;
        const DocMap* item = entry.AsMap();
        // An entry that is not a map is treated like one without a "Price": the price stays 0 and
        // its cells become owned.
        auto found = item ? item->find("Price") : DocMap::const_iterator{};
        if (item && found != item->end()) {
            const auto read = ReadPrice(found->second);
            // This applies to items that match no cell as well, so one unreadable price anywhere
            // in the map stops the whole step.
            if (!read) return "the price of " + itemId + " is not a whole number";
            price = *read;
        }
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (cells[i] != itemId) continue;
            prices[i] = price;
            if (price == 0) owned[i] = true;
        }
    }
    bcost = std::move(prices);
    bact = std::move(owned);
    return {};
}

void ItemCatalog::ApplyOwnership(const DocValue& purchase, const std::vector<std::string>& cells,
                                 std::vector<bool>& bact) {
    const DocMap* modes = purchase.AsMap();
    auto cube = modes ? modes->find(kMode) : DocMap::const_iterator{};
    if (!modes || cube == modes->end() || !cube->second.AsMap()) return;
    // Only the key counts; whatever is stored under an item id is not looked at.
    for (const auto& entry : *cube->second.AsMap()) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (cells[i] == entry.first) bact[i] = true;
    }
}

std::optional<std::string> ItemCatalog::ItemToGrant(int index, const std::string& choosenitem,
                                                    const std::vector<std::string>& cells,
                                                    const std::vector<bool>& bact) {
    if (index < 0 || index >= static_cast<int>(cells.size())) return std::nullopt;
    // choosenitem is returned as given, without comparing it with cells[index]. If cells 0 to 2
    // are owned and cell 3 is not, index 2 yields cells[3], while an owned cell 5 yields nothing.
    if (!bact[static_cast<std::size_t>(index)]) return choosenitem;
    if (index > 4) return std::nullopt;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (!bact[i]) return cells[i];
    return std::nullopt;
}

DocMap ItemCatalog::PurchaseRecord(const std::string& itemId) {
    return DocMap{{kPurchaseField, DocMap{{kMode, DocMap{{itemId, DocMap{{"currency", "CS"}}}}}}}};
}

DocMap ItemCatalog::StarterGrant(const std::string& itemId) {
    return DocMap{{kPurchaseField, DocMap{{kMode, DocMap{{itemId, DocMap{{"ItemId", DocValue(itemId)},
                                                                         {"Price", DocValue(0)},
                                                                         {"currency", "CN"}}}}}}}};
}

}  // namespace economy
