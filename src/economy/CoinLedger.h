#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/docdb/DocumentSnapshot.h"
#include "platform/docdb/TransactionDecision.h"

namespace economy {

// What one change of the coin balance found when it looked at the stored document.
enum class CoinVerdict {
    Changed,         // the new balance was written
    NoDocument,      // the player has no document: nothing to change
    NotANumber,      // "TotalCoin" is missing or holds no whole number within range
    OutOfRange,      // the new balance would leave the 32-bit signed range
    NotEnoughCoins,  // a spend larger than the stored balance
    AlreadyPaid,     // the advert showing this reward is for has been paid already: nothing changed
};

const char* CoinVerdictText(CoinVerdict verdict);

struct CoinChange {
    CoinVerdict verdict = CoinVerdict::NoDocument;
    std::int32_t before = 0;
    std::int32_t after = 0;
};

// The read-check-write of the balance, done inside one document transaction so that two changes made
// at the same time (two screens, two game processes) both count: the decision is computed from the
// stored balance each attempt, never from a copy held by the game. The stored format is a decimal text
// in "TotalCoin" (a balance an operator stored as a number is read as one and written back as text);
// only that field is written.
class CoinLedger {
public:
    static constexpr const char* kField = "TotalCoin";
    // The advert showings whose rewards the document has been paid, newest last: a list of their ids.
    static constexpr const char* kPaidRewardsField = "AdRewards";
    // How many are kept. A repeat of a payment comes within the minute of its retries, or at the next
    // start of the game, long before this many other rewards.
    static constexpr std::size_t kPaidRewardsKept = 100;

    // Adds `amount` (negative lowers the balance; nothing stops it below zero, as a reward correction
    // may need that).
    static CoinChange Add(const platform::docdb::DocumentSnapshot& snapshot, std::int64_t amount);
    // Takes `price` coins when the stored balance holds at least that many.
    static CoinChange Spend(const platform::docdb::DocumentSnapshot& snapshot, std::int64_t price);

    // Adds the reward of the advert showing `showingId`, unless the document lists that showing as paid.
    static CoinChange AddReward(const platform::docdb::DocumentSnapshot& snapshot, std::int64_t amount,
                                const std::string& showingId);

    // The transaction's write for a change: an update of "TotalCoin" alone, or an abort naming why.
    static platform::docdb::TransactionDecision Decision(const CoinChange& change);
    // The write for a reward: the balance and the showing added to the paid list, in one update, so a
    // payment and the record of it never part; nothing for a reward paid already; an abort naming why.
    static platform::docdb::TransactionDecision RewardDecision(
        const platform::docdb::DocumentSnapshot& snapshot, const CoinChange& change,
        const std::string& showingId);
};

}  // namespace economy
