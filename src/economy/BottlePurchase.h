#pragma once

#include <optional>
#include <string>
#include <vector>

#include "economy/CoinLedger.h"
#include "platform/docdb/DocumentSnapshot.h"
#include "platform/docdb/TransactionDecision.h"

namespace economy {

// How a purchase ended when its transaction looked at the stored documents.
enum class PurchaseVerdict {
    Bought,         // the bottle is recorded, and its price spent when it was paid in coins
    AlreadyOwned,   // the document owns the bottle already: nothing spent (a retried purchase ends here)
    PriceChanged,   // the stored price list asks another price than the one the player confirmed
    NoPrice,        // the stored price list is missing or cannot be read
    NothingToGive,  // an advert's pick whose every fallback is owned
    NotPaid,        // the coins could not be spent: `coins` says why
};

// One purchase as the player asked for it: the cell, the store's cells in store order (named by item
// id), and how it is paid: in coins at the price the player confirmed, or by an advert (no coins, and an
// owned pick among the first five gives the first bottle not owned).
struct PurchaseRequest {
    int cell = 0;
    std::vector<std::string> cells;
    std::optional<int> confirmedPrice;  // empty: paid by an advert
};

struct PurchaseOutcome {
    PurchaseVerdict verdict = PurchaseVerdict::NotPaid;
    std::string item;
    bool paidInCoins = false;
    CoinChange coins;
    std::string why;  // for every verdict but Bought, in words for the log
};

// The decision of one purchase, made inside the transaction on the player document from that document
// and the price list as stored, never from the copies a screen shows: a bottle the document owns is
// never paid for twice, and a bottle costs what the stored list says. It may run more than once (once
// per attempt of the transaction) and looks only at what it is given.
class BottlePurchase {
public:
    static PurchaseOutcome Decide(const PurchaseRequest& request,
                                  const platform::docdb::DocumentSnapshot& player,
                                  const platform::docdb::DocumentSnapshot& catalog);
    // A bought bottle: one merge of the record and, when paid in coins, the new "TotalCoin". Anything
    // else: an abort naming why, nothing written.
    static platform::docdb::TransactionDecision Decision(const PurchaseOutcome& outcome);
};

}  // namespace economy
