/*
 * Settles a bottle purchase from the request and two stored documents, then turns the result into
 * a database write or an abort. Decide rebuilds prices and ownership from scratch on each call, so
 * a repeated attempt carries nothing over from the one before. Decision must be given the outcome
 * of that same attempt, because it writes the item and balance found there.
 */
#include "economy/BottlePurchase.h"

#include "economy/ItemCatalog.h"

namespace economy {

namespace {

using platform::docdb::DocMap;
using platform::docdb::DocumentSnapshot;
using platform::docdb::DocValue;
using platform::docdb::TransactionDecision;

// Works on a copy of the outcome, so what was already settled, such as the item or the coin
// verdict, stays in the refusal.
PurchaseOutcome Refused(PurchaseOutcome outcome, PurchaseVerdict verdict, std::string why) {
    outcome.verdict = verdict;
    outcome.why = std::move(why);
    return outcome;
}

}  // namespace

PurchaseOutcome BottlePurchase::Decide(const PurchaseRequest& request, const DocumentSnapshot& player,
                                       const DocumentSnapshot& catalog) {
    PurchaseOutcome outcome;
    outcome.paidInCoins = request.confirmedPrice.has_value();
    const std::vector<std::string>& cells = request.cells;
    if (request.cell < 0 || request.cell >= static_cast<int>(cells.size()))
        return Refused(outcome, PurchaseVerdict::NothingToGive, "no such cell; nothing spent");
    const auto cell = static_cast<std::size_t>(request.cell);
    if (!player.exists) {
        outcome.coins.verdict = CoinVerdict::NoDocument;
        return Refused(outcome, PurchaseVerdict::NotPaid, CoinVerdictText(CoinVerdict::NoDocument));
    }
    std::vector<int> prices(cells.size(), 0);
    std::vector<bool> owned(cells.size(), false);
    // A missing or broken list is only noted here: an advert needs no price, and a paid purchase
    // must first learn whether the bottle is owned.
    const std::string listProblem = catalog.exists
                                        ? ItemCatalog::ApplyPrices(catalog.data, cells, prices, owned)
                                        : std::string("there is no price list");
    // Applied after the prices because ApplyPrices is handed the same `owned` table.
    if (const DocValue* purchase = player.Field(ItemCatalog::kPurchaseField))
        ItemCatalog::ApplyOwnership(*purchase, cells, owned);

    if (!outcome.paidInCoins) {
        const auto item = ItemCatalog::ItemToGrant(request.cell, cells[cell], cells, owned);
        if (!item)
            return Refused(outcome, PurchaseVerdict::NothingToGive,
                           "every bottle this purchase could give is owned already; nothing spent");
        outcome.item = *item;
        outcome.verdict = PurchaseVerdict::Bought;
        return outcome;
    }

    outcome.item = cells[cell];
    // Checked before the price, so a retry of a stored purchase reports the bottle as owned even
    // if its price has changed since.
    if (owned[cell])
        return Refused(outcome, PurchaseVerdict::AlreadyOwned,
                       outcome.item + " is owned already; nothing spent");
    // Any problem in the list stops a paid purchase, even one about another cell. Without this
    // check, an unpriced cell could be compared at its initial 0.
    if (!listProblem.empty())
        return Refused(outcome, PurchaseVerdict::NoPrice, listProblem + "; nothing spent");
    // With 200 confirmed and 250 stored, the purchase is refused instead of taking 50 more than
    // the player agreed to.
    if (prices[cell] != *request.confirmedPrice)
        return Refused(outcome, PurchaseVerdict::PriceChanged,
                       outcome.item + " costs " + std::to_string(prices[cell]) + ", not the " +
                           std::to_string(*request.confirmedPrice) + " shown; nothing spent");
    outcome.coins = CoinLedger::Spend(player, prices[cell]);
    if (outcome.coins.verdict != CoinVerdict::Changed)
        return Refused(outcome, PurchaseVerdict::NotPaid, CoinVerdictText(outcome.coins.verdict));
    outcome.verdict = PurchaseVerdict::Bought;
    return outcome;
}

TransactionDecision BottlePurchase::Decision(const PurchaseOutcome& outcome) {
    if (outcome.verdict != PurchaseVerdict::Bought) return TransactionDecision::Abort(outcome.why);
    DocMap fields = ItemCatalog::PurchaseRecord(outcome.item);
    // The balance is stored as text, so 300 coins left are written as "300". An advert's purchase
    // leaves the field out and the merge keeps the stored balance.
    if (outcome.paidInCoins) fields[CoinLedger::kField] = DocValue(std::to_string(outcome.coins.after));
    return TransactionDecision::Merge(std::move(fields));
}

}  // namespace economy
