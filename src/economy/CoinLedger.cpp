/*
 * Works out what a change does to the stored coin balance and turns the result into a transaction
 * decision, without writing anything itself. Each kind of change reads the balance from a
 * snapshot, makes its own checks and ends in one shared 64-bit sum that must fit 32 bits. The
 * verdict in the returned change then selects the write, the abort or, for a reward paid already,
 * no write. Nothing is remembered between calls, so a transaction can repeat them on a newer
 * snapshot. A reward's decision must get the same snapshot as its change, because it reads the
 * paid list again.
 */
#include "economy/CoinLedger.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "economy/FirebaseData.h"

namespace economy {

namespace {

using platform::docdb::DocMap;
using platform::docdb::DocValue;
using platform::docdb::TransactionDecision;

// Takes the wide value so that a sum can be tested before it is narrowed.
bool FitsInt32(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

// Reads the stored balance; a change without one ends with the verdict of what was found.
bool ReadBalance(const platform::docdb::DocumentSnapshot& snapshot, CoinChange& change) {
    if (!snapshot.exists) {
        change.verdict = CoinVerdict::NoDocument;
        return false;
    }
    // Read as the player's record reads it (a balance stored as a number counts), written back as text.
    const DocValue* field = snapshot.Field(CoinLedger::kField);
    const auto text = field ? FirebaseData::ReadText(*field) : std::nullopt;
    const auto balance = text ? ParseCoins(*text) : std::nullopt;
    if (!balance) {
        change.verdict = CoinVerdict::NotANumber;
        return false;
    }
    // Both ends start equal, so a change refused later still reports the balance as it stands: a
    // spend of 80 from 50 ends with 50 before and 50 after.
    change.before = *balance;
    change.after = *balance;
    return true;
}

// The ids of the showings the document has been paid for; a list of another shape counts as none.
std::vector<std::string> PaidRewards(const platform::docdb::DocumentSnapshot& snapshot) {
    std::vector<std::string> paid;
    const DocValue* field = snapshot.Field(CoinLedger::kPaidRewardsField);
    const platform::docdb::DocArray* list = field ? field->AsArray() : nullptr;
    if (!list) return paid;
    // Entries that are not text are skipped, and as the next reward writes its list from this
    // result, they leave the document then.
    for (const DocValue& entry : *list)
        if (const std::string* id = entry.AsText()) paid.push_back(*id);
    return paid;
}

CoinChange Apply(CoinChange change, std::int64_t amount) {
    const std::int64_t after = static_cast<std::int64_t>(change.before) + amount;
    // Checked before the cast below. With 2147483600 stored, adding 100 gives 2147483700, above
    // 2147483647, so the verdict is OutOfRange and the balance stays.
    if (!FitsInt32(amount) || !FitsInt32(after)) {
        change.verdict = CoinVerdict::OutOfRange;
        return change;
    }
    change.after = static_cast<std::int32_t>(after);
    change.verdict = CoinVerdict::Changed;
    return change;
}

}  // namespace

const char* CoinVerdictText(CoinVerdict verdict) {
    switch (verdict) {
        case CoinVerdict::Changed:
            return "balance changed";
        case CoinVerdict::NoDocument:
            return "no player document";
        case CoinVerdict::NotANumber:
            return "TotalCoin is not a whole number";
        case CoinVerdict::OutOfRange:
            return "the balance would leave the 32-bit range";
        case CoinVerdict::NotEnoughCoins:
            return "not enough coins";
        case CoinVerdict::AlreadyPaid:
            return "this advert's reward has been paid already";
    }
    // Reached only by a value outside the enumerators. The switch has no default label, which lets
    // a compiler warn when a new verdict has no text.
    return "unknown";
}

CoinChange CoinLedger::Add(const platform::docdb::DocumentSnapshot& snapshot, std::int64_t amount) {
    CoinChange change;
    if (!ReadBalance(snapshot, change)) return change;
    return Apply(change, amount);
}

CoinChange CoinLedger::Spend(const platform::docdb::DocumentSnapshot& snapshot, std::int64_t price) {
    CoinChange change;
    if (!ReadBalance(snapshot, change)) return change;
    // The price is negated below, so a negative one would add coins: -5 would become a gain of 5.
    if (!FitsInt32(price) || price < 0) {
        change.verdict = CoinVerdict::OutOfRange;
        return change;
    }
    // A price equal to the balance passes and leaves 0. A balance below zero refuses even a price
    // of 0.
    if (price > change.before) {
        change.verdict = CoinVerdict::NotEnoughCoins;
        return change;
    }
    return Apply(change, -price);
}

CoinChange CoinLedger::AddReward(const platform::docdb::DocumentSnapshot& snapshot, std::int64_t amount,
                                 const std::string& showingId) {
    CoinChange change;
    if (!ReadBalance(snapshot, change)) return change;
    // Looked up only after the balance was read, so a document without a usable balance gets that
    // verdict even when it lists the showing.
    const std::vector<std::string> paid = PaidRewards(snapshot);
    if (std::find(paid.begin(), paid.end(), showingId) != paid.end()) {
        change.verdict = CoinVerdict::AlreadyPaid;
        return change;
    }
    return Apply(change, amount);
}

TransactionDecision CoinLedger::RewardDecision(const platform::docdb::DocumentSnapshot& snapshot,
                                               const CoinChange& change, const std::string& showingId) {
    // Keeping the document is no abort: the caller gets its success reply and can treat the reward
    // as settled.
    if (change.verdict == CoinVerdict::AlreadyPaid) return TransactionDecision::Keep();
    if (change.verdict != CoinVerdict::Changed)
        return TransactionDecision::Abort(CoinVerdictText(change.verdict));
    std::vector<std::string> paid = PaidRewards(snapshot);
    paid.push_back(showingId);
    // The oldest ids stand first and go first: 100 stored ids and the new one make 101, so one is
    // dropped and 100 are written.
    const std::size_t dropped = paid.size() > kPaidRewardsKept ? paid.size() - kPaidRewardsKept : 0;
    platform::docdb::DocArray kept(paid.begin() + static_cast<std::ptrdiff_t>(dropped), paid.end());
    return TransactionDecision::Update(DocMap{{kField, DocValue(std::to_string(change.after))},
                                              {kPaidRewardsField, DocValue(std::move(kept))}});
}

TransactionDecision CoinLedger::Decision(const CoinChange& change) {
    if (change.verdict != CoinVerdict::Changed)
        return TransactionDecision::Abort(CoinVerdictText(change.verdict));
    return TransactionDecision::Update(DocMap{{kField, DocValue(std::to_string(change.after))}});
}

}  // namespace economy
