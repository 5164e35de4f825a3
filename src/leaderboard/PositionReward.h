#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "economy/AliveToken.h"
#include "economy/CoinLedger.h"
#include "platform/docdb/DocumentSnapshot.h"
#include "platform/docdb/TransactionDecision.h"

namespace engine {
class SettingsStore;
}
namespace platform::docdb {
class DocumentDatabase;
}

namespace leaderboard {

// The coins the leaderboard pays the player by rank on the last day of each month, once.
//
// The payment is one document transaction that adds the coins and records the month paid in the
// player's document ("RewardedMonth"), so a player is paid at most once a month however many devices or
// installs open the board, and a payment that fails pays nothing and is tried again at the next opening.
// The device's "Rewarded" key only saves this device the transaction once the month is settled: it turns
// 1 when the month is paid (here or elsewhere) and back to 0 on any day that is not a payout day.
class PositionReward {
public:
    static constexpr const char* kMonthField = "RewardedMonth";
    // Ranks 1 to 50 are paid.
    static constexpr int kPaidPositions = 50;

    struct Amounts {
        int position1 = 0;
        int position2 = 0;
        int position3 = 0;
        int position4to50 = 0;
    };

    enum class Outcome {
        NotPayoutDay,     // "Rewarded" set back to 0
        AlreadyRewarded,  // this device settled the month already
        Unranked,         // rank 51 or beyond: nothing paid, "Rewarded" stays 0
        Paid,
        PaidBefore,  // the document says this month was paid (another device, a lost reply)
        Refused,     // no document, or a balance that cannot take the coins: nothing written
        Failed,      // the database could not be reached: nothing known to be written
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        economy::CoinChange change;
    };
    using Done = std::function<void(const Result&)>;

    // The device's local date now.
    static std::tm LocalToday();
    // The last day of `today`'s month.
    static bool IsPayoutDay(const std::tm& today);
    // "2026-12".
    static std::string MonthOf(const std::tm& today);
    // The coins for a 0-based position, or nothing beyond rank 50.
    static std::optional<int> AmountFor(int position, const Amounts& amounts);

    // The transaction's decision on the stored document: the coins added and the month recorded, or
    // nothing when the month is already recorded (`paidBefore` set), or an abort with the reason.
    static platform::docdb::TransactionDecision Decide(const platform::docdb::DocumentSnapshot& snapshot,
                                                       int amount, const std::string& month,
                                                       economy::CoinChange& change, bool& paidBefore);

    PositionReward(engine::SettingsStore& settings, platform::docdb::DocumentDatabase& db);

    // For the player's own row at `position`, on the date `today`, paid into the document `documentId`
    // (collection "PlayerId"). `done` runs on the main thread, at once when nothing is to be written.
    void Run(const std::tm& today, int position, const Amounts& amounts, const std::string& documentId,
             Done done);

private:
    engine::SettingsStore& settings_;
    platform::docdb::DocumentDatabase& db_;
    economy::AliveToken alive_;
};

const char* OutcomeText(PositionReward::Outcome outcome);

}  // namespace leaderboard
