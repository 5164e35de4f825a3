/*
 * Carries an advert's reward from the device's settings into the player document. A reward is
 * saved in the settings before its first transaction starts, and its entry is removed once the
 * transaction has succeeded or the document has refused it for good. Other failures either wait
 * and run the transaction again or leave the entry for the next start. The showing id ties this
 * together: it is the key in the settings and the mark in the document's paid list, so attempts
 * that overlap or repeat add the coins once.
 */
#include "economy/CoinReward.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>

#include "economy/CoinLedger.h"
#include "economy/PlayerDocument.h"
#include "economy/RetryPolicy.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"
#include "platform/common/ServiceError.h"
#include "platform/docdb/DocumentDatabase.h"

namespace economy {

namespace {

using platform::docdb::DocumentSnapshot;

// The kept rewards; a value that is not a JSON object of whole amounts (a damaged setting) holds none.
nlohmann::json Pending(const engine::SettingsStore& settings) {
    const std::string text = settings.GetString(CoinReward::kPendingKey, "{}");
    // With exceptions turned off, a parse error gives a discarded value, which is no object and so
    // takes the branch below.
    nlohmann::json pending = nlohmann::json::parse(text, nullptr, false);
    if (!pending.is_object()) {
        engine::LogError(std::string("setting ") + CoinReward::kPendingKey +
                         " is not a list of rewards: " + text);
        return nlohmann::json::object();
    }
    return pending;
}

}  // namespace

CoinReward::CoinReward(engine::Behaviour& host, platform::docdb::DocumentDatabase& db,
                       PlayerDocument& document)
    : host_(host), db_(db), document_(document) {}

engine::SettingsStore& CoinReward::settings() const { return host_.engine().settings(); }

void CoinReward::Pay(int amount, std::string showingId) {
    // The id has to be settled before the reward is kept, since all later attempts must use the
    // same one.
    if (showingId.empty()) showingId = unnamed_.Next();
    // Kept first, so a game that ends while the transaction is under way still has the entry at
    // its next start. If the payment had committed by then, the paid list turns the repeat into
    // AlreadyPaid.
    Keep(showingId, amount);
    Attempt(showingId, amount, 0);
}

engine::Routine CoinReward::PayPending(std::function<bool()> ready) {
    co_await engine::WaitUntil{std::move(ready)};
    // Read after the wait, so it also holds rewards kept meanwhile in this run; their second
    // attempt finds the showing listed. It is a copy, so a Forget during the loop does not disturb
    // the iteration.
    const nlohmann::json pending = Pending(settings());
    for (const auto& [showingId, amount] : pending.items()) {
        if (!amount.is_number_integer()) {
            engine::LogError("kept reward " + showingId + " has no whole amount: " + amount.dump());
            Forget(showingId);
            continue;
        }
        engine::LogInfo("paying the reward of advert " + showingId + " kept from an earlier run");
        // Counting starts at 0 again, so an entry that used up its tries in an earlier run gets
        // the full number.
        Attempt(showingId, amount.get<int>(), 0);
    }
}

void CoinReward::Attempt(const std::string& showingId, int amount, int failedAttempts) {
    // Decided on the service's thread, possibly more than once; the last attempt's verdict is the one
    // that committed or aborted, and it is read only after the reply arrives.
    auto verdict = std::make_shared<CoinChange>();
    db_.RunTransaction(
        PlayerDocument::kCollection, PlayerDocument::DocumentId(),
        [verdict, amount, showingId](const DocumentSnapshot& snapshot) {
            *verdict = CoinLedger::AddReward(snapshot, amount, showingId);
            return CoinLedger::RewardDecision(snapshot, *verdict, showingId);
        },
        [this, verdict, showingId, amount, alive = alive_.Watch()](const DocumentSnapshot& committed) {
            // The reply can come after this object is gone, so no member may be touched before
            // this check. The entry then stays in the settings, and a later start clears it as
            // paid already.
            if (!alive()) return;
            Forget(showingId);
            if (verdict->verdict == CoinVerdict::AlreadyPaid) {
                engine::LogInfo("the reward of advert " + showingId + " was paid already; nothing added");
            } else {
                engine::LogInfo("added " + std::to_string(amount) + " coins for advert " + showingId + ": " +
                                std::to_string(verdict->before) + " -> " + std::to_string(verdict->after));
            }
            document_.ShowBalance(committed);
        },
        [this, verdict, showingId, amount, failedAttempts,
         alive = alive_.Watch()](const platform::ServiceError& error) {
            if (!alive()) return;
            // RewardDecision never aborts a change whose verdict is Changed, so an abort with that
            // verdict has another cause and counts as an ordinary failure below.
            if (error.code == platform::ErrorCode::Aborted && verdict->verdict != CoinVerdict::Changed) {
                // The document cannot take it (none, or a balance that is no number): trying again
                // would be refused the same way.
                engine::LogError("the reward of advert " + showingId +
                                 " cannot be paid, nothing written: " + CoinVerdictText(verdict->verdict));
                Forget(showingId);
                document_.GetCoin();
                return;
            }
            Failed(showingId, amount, failedAttempts + 1, error.ErrorMessage, error.Permanent());
        });
}

void CoinReward::Failed(const std::string& showingId, int amount, int failedAttempts, const std::string& why,
                        bool permanent) {
    // The count includes the failure just reported: after the eighth, 8 >= 8 ends the tries, with
    // seven waits between them. The entry is deliberately not forgotten here.
    if (permanent || failedAttempts >= kAttempts) {
        engine::LogError("the reward of advert " + showingId + " could not be paid (" + why +
                         "); it is kept and paid at the next start");
        return;
    }
    const float delay = RetryPolicy::Delay(failedAttempts);
    engine::LogWarning("the reward of advert " + showingId + " could not be paid (" + why +
                       "); trying again in " + std::to_string(static_cast<int>(delay)) + " s");
    host_.StartCoroutine(RetryAfter(delay, showingId, amount, failedAttempts));
}

// The id is taken by value because the routine resumes after the caller's string may be gone.
engine::Routine CoinReward::RetryAfter(float delay, std::string showingId, int amount, int failedAttempts) {
    // Real time: an advert or the pause screen may hold the game clock.
    co_await engine::WaitForSecondsRealtime{delay};
    Attempt(showingId, amount, failedAttempts);
}

void CoinReward::Keep(const std::string& showingId, int amount) {
    nlohmann::json pending = Pending(settings());
    // A repeated notification for the same showing replaces its entry instead of adding a second
    // one.
    pending[showingId] = amount;
    settings().SetString(kPendingKey, pending.dump());
    settings().Save();
}

void CoinReward::Forget(const std::string& showingId) {
    nlohmann::json pending = Pending(settings());
    // Normal when two attempts for one showing both succeed: the first has removed the entry
    // already.
    if (!pending.contains(showingId)) return;
    pending.erase(showingId);
    if (pending.empty()) {
        // Without the key, Pending falls back to its default of an empty object.
        settings().DeleteKey(kPendingKey);
    } else {
        settings().SetString(kPendingKey, pending.dump());
    }
    settings().Save();
}

}  // namespace economy
