/*
 * Decides whether a rank earns coins today and pays them through a database transaction. Run makes
 * the cheap local checks first (date, device flag, rank) and answers at once when one of them
 * stops it. Otherwise Decide judges the stored document inside the transaction, and what it found
 * travels to the reply handlers in a shared record, where it becomes the outcome handed to the
 * caller. The device flag is set only after the database has confirmed.
 */
#include "leaderboard/PositionReward.h"

#include <memory>
#include <utility>

#include "economy/GlobalValues.h"
#include "economy/PlayerDocument.h"
#include "economy/PrefKeys.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"
#include "platform/common/ServiceError.h"
#include "platform/docdb/DocumentDatabase.h"

namespace leaderboard {

namespace {

using platform::docdb::DocMap;
using platform::docdb::DocumentSnapshot;
using platform::docdb::DocValue;
using platform::docdb::TransactionDecision;

}  // namespace

// The switch has no default, so a compiler can warn when a new outcome lacks a text; the last
// return serves values outside the enum.
const char* OutcomeText(PositionReward::Outcome outcome) {
    switch (outcome) {
        case PositionReward::Outcome::NotPayoutDay:
            return "not the payout day";
        case PositionReward::Outcome::AlreadyRewarded:
            return "this month was settled on this device";
        case PositionReward::Outcome::Unranked:
            return "ranked beyond the paid places";
        case PositionReward::Outcome::Paid:
            return "paid";
        case PositionReward::Outcome::PaidBefore:
            return "this month was paid before";
        case PositionReward::Outcome::Refused:
            return "refused";
        case PositionReward::Outcome::Failed:
            return "failed";
    }
    return "unknown";
}

// localtime_r fills the caller's own struct, where localtime would share one static buffer between
// threads.
std::tm PositionReward::LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    return today;
}

bool PositionReward::IsPayoutDay(const std::tm& today) {
    return today.tm_mday == economy::GlobalValues::getlastdate(today);
}

// tm_mon counts from 0 and tm_year from 1900, so tm_mon 2 with tm_year 126 gives "2026-03". Decide
// compares this text for equality with the stored one: a change of format would make a month
// already paid look unpaid.
std::string PositionReward::MonthOf(const std::tm& today) {
    const int month = today.tm_mon + 1;
    return std::to_string(today.tm_year + 1900) + (month < 10 ? "-0" : "-") + std::to_string(month);
}

// Positions count from 0: 0, 1 and 2 have their own amounts, 3 to 49 share one, and 50 or a
// negative position gets nothing.
std::optional<int> PositionReward::AmountFor(int position, const Amounts& amounts) {
    if (position < 0 || position >= kPaidPositions) return std::nullopt;
    if (position == 0) return amounts.position1;
    if (position == 1) return amounts.position2;
    if (position == 2) return amounts.position3;
    return amounts.position4to50;
}

TransactionDecision PositionReward::Decide(const DocumentSnapshot& snapshot, int amount,
                                           const std::string& month, economy::CoinChange& change,
                                           bool& paidBefore) {
    // Reset on each attempt, as the transaction may run this again and an earlier attempt's answer
    // must not survive.
    paidBefore = false;
    if (snapshot.exists) {
        const DocValue* paid = snapshot.Field(kMonthField);
        // A missing field, one without text and another month's text all fall through to the
        // payment.
        if (paid && paid->AsText() && *paid->AsText() == month) {
            paidBefore = true;
            return TransactionDecision::Keep();
        }
    }
    // A missing document also comes this way: the ledger's verdict, not this function, settles
    // whether coins can be added to it.
    change = economy::CoinLedger::Add(snapshot, amount);
    if (change.verdict != economy::CoinVerdict::Changed)
        return TransactionDecision::Abort(economy::CoinVerdictText(change.verdict));
    return TransactionDecision::Update(
        DocMap{{economy::CoinLedger::kField, DocValue(std::to_string(change.after))},
               {kMonthField, DocValue(month)}});
}

PositionReward::PositionReward(engine::SettingsStore& settings, platform::docdb::DocumentDatabase& db)
    : settings_(settings), db_(db) {}

void PositionReward::Run(const std::tm& today, int position, const Amounts& amounts,
                         const std::string& documentId, Done done) {
    // Holds `done` by reference, so it is only for answers given before Run returns; the reply
    // handlers below capture their own copy.
    const auto finish = [&done](Outcome outcome) {
        if (done) done(Result{outcome, {}});
    };
    if (!IsPayoutDay(today)) {
        // The key holds a plain 0 or 1 and no month, so this reset is what lets the next payout
        // day get past the check below.
        settings_.SetInt(economy::PrefKeys::kRewarded, 0);
        finish(Outcome::NotPayoutDay);
        return;
    }
    if (settings_.GetInt(economy::PrefKeys::kRewarded, 0) != 0) {
        finish(Outcome::AlreadyRewarded);
        return;
    }
    const std::optional<int> amount = AmountFor(position, amounts);
    if (!amount) {
        // The key is left alone, so a player who climbs into a paid place later the same day can
        // still be paid.
        finish(Outcome::Unranked);
        return;
    }
    // The decision runs on the service's thread, perhaps more than once; the last attempt's is read only
    // once the reply is here.
    struct Decided {
        economy::CoinChange change;
        bool paidBefore = false;
    };
    // On the heap and shared by the three lambdas, because Run returns before the replies come.
    auto decided = std::make_shared<Decided>();
    const std::string month = MonthOf(today);
    db_.RunTransaction(
        economy::PlayerDocument::kCollection, documentId,
        [decided, amount = *amount, month](const DocumentSnapshot& snapshot) {
            // Uses only captured copies and the shared record, never `this`: it runs off the main
            // thread and may outlast this object.
            return Decide(snapshot, amount, month, decided->change, decided->paidBefore);
        },
        [this, decided, done, alive = alive_.Watch()](const DocumentSnapshot&) {
            // Must come before settings_ is touched, as the object may be gone. The key then stays
            // 0, and the next try that day finds the month in the document and ends as PaidBefore.
            if (!alive()) return;
            settings_.SetInt(economy::PrefKeys::kRewarded, 1);
            if (done)
                done(Result{decided->paidBefore ? Outcome::PaidBefore : Outcome::Paid, decided->change});
        },
        [decided, done, alive = alive_.Watch()](const platform::ServiceError& error) {
            if (!alive()) return;
            // "Rewarded" stays 0: the next opening tries again, and the document's month keeps a payment
            // that did land (its reply lost) from landing twice.
            const bool refused = error.code == platform::ErrorCode::Aborted &&
                                 decided->change.verdict != economy::CoinVerdict::Changed;
            // The Aborted code alone does not prove a refusal: if the verdict was Changed, Decide
            // had agreed to pay and something else stopped the transaction, so that counts as
            // Failed.
            engine::LogError("the month's leaderboard reward was not paid: " + error.ErrorMessage);
            if (done) done(Result{refused ? Outcome::Refused : Outcome::Failed, decided->change});
        });
}

}  // namespace leaderboard
