#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/docdb/DocValue.h"

namespace economy {

// The store's rules on prices and ownership, kept apart from the scene so they can be checked on their
// own. Cells are named by their item id and listed in store order; the tables hold one entry per cell.
class ItemCatalog {
public:
    static constexpr const char* kMode = "Cube";
    static constexpr const char* kPurchaseField = "Purchase";

    // Applies the price list's "Cube" map: each item's "Price" (an integer, or a text of decimal digits;
    // absent means free) goes to every cell of that name, and a free bottle is owned. Returns the problem
    // that stops the price step (no "Cube" map, a price that is no 32-bit whole number), leaving the
    // tables as they were; empty on success.
    static std::string ApplyPrices(const platform::docdb::DocMap& catalog,
                                   const std::vector<std::string>& cells, std::vector<int>& bcost,
                                   std::vector<bool>& bact);

    // Marks every cell named under "Purchase" -> "Cube" as owned. Ownership is only ever added.
    static void ApplyOwnership(const platform::docdb::DocValue& purchase,
                               const std::vector<std::string>& cells, std::vector<bool>& bact);

    // Which bottle a purchase of cell `index` records: the chosen one when it is not owned yet;
    // otherwise, for the first five cells, the first bottle in store order that is not owned; nothing
    // when a later cell is already owned or every bottle is.
    static std::optional<std::string> ItemToGrant(int index, const std::string& choosenitem,
                                                  const std::vector<std::string>& cells,
                                                  const std::vector<bool>& bact);

    // The merge that records a bottle as bought: {"Purchase": {"Cube": {id: {"currency": "CS"}}}}.
    static platform::docdb::DocMap PurchaseRecord(const std::string& itemId);
    // The update that gives a new player the starter bottle.
    static platform::docdb::DocMap StarterGrant(const std::string& itemId);
};

}  // namespace economy
