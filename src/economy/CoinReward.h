#pragma once

#include <functional>
#include <string>

#include "economy/AliveToken.h"
#include "engine/core/Routine.h"
#include "platform/ads/ShowingIds.h"

namespace engine {
class Behaviour;
class SettingsStore;
}  // namespace engine
namespace platform::docdb {
class DocumentDatabase;
}

namespace economy {

class PlayerDocument;

// Pays an advert's coin reward exactly once. The payment is one transaction on the player document that
// adds the coins and lists the showing as paid, and is skipped for a showing already listed: a repeated
// notification, a retry after a reply that was lost once the payment had committed, or a restart pay
// nothing more. A payment that fails is tried again after the retry policy's delays, a bounded number of
// times; until it has gone through it is kept in the device's settings, and the next start pays it.
//
// A plain object owned by AssetsManager: its waits are routines of the owner.
class CoinReward {
public:
    // Where unpaid rewards wait: a JSON object from showing id to amount.
    static constexpr const char* kPendingKey = "PendingAdRewards";
    // Tries within one run; the delays between them add up to about a minute.
    static constexpr int kAttempts = 8;

    CoinReward(engine::Behaviour& host, platform::docdb::DocumentDatabase& db, PlayerDocument& document);

    // Pays `amount` coins for the showing `showingId` (a showing the network did not name gets a name
    // here, so it is still paid once).
    void Pay(int amount, std::string showingId);
    // Pays the rewards an earlier run kept, once `ready` (the player's document has been read).
    engine::Routine PayPending(std::function<bool()> ready);

private:
    void Attempt(const std::string& showingId, int amount, int failedAttempts);
    void Failed(const std::string& showingId, int amount, int failedAttempts, const std::string& why,
                bool permanent);
    engine::Routine RetryAfter(float delay, std::string showingId, int amount, int failedAttempts);
    void Keep(const std::string& showingId, int amount);
    void Forget(const std::string& showingId);
    engine::SettingsStore& settings() const;

    engine::Behaviour& host_;
    platform::docdb::DocumentDatabase& db_;
    PlayerDocument& document_;
    platform::ads::ShowingIds unnamed_;
    AliveToken alive_;
};

}  // namespace economy
