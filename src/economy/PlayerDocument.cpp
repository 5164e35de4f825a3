/*
 * Reads the player document, creates it when it is absent and changes its coins in a transaction,
 * passing the results to copies_, the labels and GlobalValues. At start-up GetPlayerData shows a
 * stored document and then reports DataLoaded; an absent one goes to SetPlayerData, which
 * continues with the inventory and the balance. updatedata shares that read but leaves out the
 * start-up reports. Database replies may arrive after this object is gone, so the handlers that
 * use it first check their watch on alive_.
 */
#include "economy/PlayerDocument.h"

#include <memory>
#include <optional>
#include <utility>

#include "economy/GlobalValues.h"
#include "economy/PlayerRecovery.h"
#include "economy/StartUpSequence.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "platform/common/ServiceError.h"
#include "platform/docdb/DocumentDatabase.h"

namespace economy {

namespace {

using platform::docdb::DocumentSnapshot;

std::string Faulted(const platform::ServiceError& error) { return "this is faulted" + error.ErrorMessage; }

}  // namespace

PlayerDocument::PlayerDocument(platform::docdb::DocumentDatabase& db, StartUpSequence& startUp, Copies copies,
                               std::function<std::string()> socialUserName,
                               std::function<void()> readInventory, PlayerRecovery* recovery)
    : db_(db),
      startUp_(startUp),
      copies_(copies),
      socialUserName_(std::move(socialUserName)),
      readInventory_(std::move(readInventory)),
      recovery_(recovery) {}

std::string PlayerDocument::DocumentId() { return GlobalValues::Instance()->session.DocumentId(); }

// The record is written only to a document that is still missing when the creation commits: another
// game on the folder may have created it, and spent or earned on it, since this one's read found none.
void PlayerDocument::SetPlayerData() {
    // A returning player is handed to recovery_ instead of being given a new record, and the usual
    // two reads follow once it calls back. When there is no recovery_, a returning player gets the
    // new record too.
    if (recovery_ && GlobalValues::Instance()->session.Returning()) {
        recovery_->Recover([this] {
            readInventory_();
            GetCoin();
        });
        return;
    }
    std::optional<std::string> socialName;
    // An empty name is left as no value, so the document stores null rather than empty text.
    if (socialUserName_ && !socialUserName_().empty()) socialName = socialUserName_();
    copies_.data = FirebaseData::NewPlayer(socialName, GlobalValues::Instance()->session.myPlayfabId());
    auto created = [this, alive = alive_.Watch()](const DocumentSnapshot&) {
        if (!alive()) return;
        engine::LogInfo("set data set to firebase");
        readInventory_();
        GetCoin();
    };
    // The record is captured as a finished map, so the decision does not touch copies_, which
    // other replies may replace in the meantime.
    db_.RunTransaction(
        kCollection, DocumentId(),
        [record = copies_.data.ToDocument()](const DocumentSnapshot& snapshot) {
            if (snapshot.exists) return platform::docdb::TransactionDecision::Keep();
            return platform::docdb::TransactionDecision::Overwrite(record);
        },
        created,
        [this, alive = alive_.Watch()](const platform::ServiceError& error) {
            // A failed creation leads to the same two reads as a successful one, so the inventory
            // is still fetched. copies_.data holds the new player's record until a read finds a
            // document.
            if (!alive()) return;
            engine::LogError("this is faulted " + error.ErrorMessage);
            engine::LogInfo("set data set to firebase");
            readInventory_();
            GetCoin();
        });
}

void PlayerDocument::GetPlayerData() { ReadPlayerData(Load::StartUp); }

void PlayerDocument::updatedata() { ReadPlayerData(Load::Refresh); }

// Both kinds of load create a missing document. They differ in what follows a found one and in how
// a failure is handled.
void PlayerDocument::ReadPlayerData(Load load) {
    db_.Get(
        kCollection, DocumentId(),
        [this, load, alive = alive_.Watch()](const DocumentSnapshot& snapshot) {
            if (!alive()) return;
            // Reported before the existence check, because finding no document is still a read
            // that worked.
            if (load == Load::StartUp) startUp_.ReadSucceeded();
            if (!snapshot.exists) {
                SetPlayerData();
                return;
            }
            // Comes before DataLoaded, so the labels and globals are already filled when start-up
            // moves on.
            ShowStored(Record(snapshot));
            if (load == Load::Refresh) return;
            copies_.inventoryloaded = true;
            startUp_.DataLoaded();
        },
        [this, load, alive = alive_.Watch()](const platform::ServiceError& error) {
            if (!alive()) return;
            if (load == Load::StartUp) {
                // The retry goes through GetPlayerData and so remains a start-up load. A failed
                // refresh is only logged, and the values on screen stay as they are.
                startUp_.RetryRead(StartUpSequence::Step::PlayerData, error, [this] { GetPlayerData(); });
            } else {
                engine::LogError(Faulted(error));
            }
        });
}

// A field of the wrong type costs only that field: it is logged, and the next write of it (the best
// score, a coin change) stores it in its own type again.
FirebaseData PlayerDocument::Record(const DocumentSnapshot& snapshot) {
    std::vector<std::string> problems;
    FirebaseData record = FirebaseData::FromDocument(snapshot.data, &problems);
    if (!problems.empty()) {
        std::string joined;
        for (const std::string& problem : problems) joined += (joined.empty() ? "" : "; ") + problem;
        engine::LogError("player document " + snapshot.id + ": " + joined);
    }
    return record;
}

// The coin text is passed on as stored, without the ParseCoins check that ShowBalance makes; a
// missing value shows as blank.
void PlayerDocument::ShowStored(const FirebaseData& record) {
    copies_.data = record;
    playerDataLoaded_ = true;
    const std::string coins = record.TotalCoin.value_or("");
    for (engine::Text* label : copies_.totalcoin)
        if (label) label->text = coins;
    for (engine::Text* label : copies_.Trophy_text)
        if (label) label->text = std::to_string(record.Trophies);
    GlobalValues& globals = *GlobalValues::Instance();
    globals.CurrentTrophy = std::to_string(record.Trophies);
    globals.totalCoin = coins;
}

// Fetches the whole document but refreshes only the coin labels and totalCoin on screen; the
// trophy labels are left to ShowStored.
void PlayerDocument::GetCoin() {
    db_.Get(
        kCollection, DocumentId(),
        [this, alive = alive_.Watch()](const DocumentSnapshot& snapshot) {
            if (alive()) ShowBalance(snapshot);
        },
        [](const platform::ServiceError& error) { engine::LogError(Faulted(error)); });
}

void PlayerDocument::ShowBalance(const DocumentSnapshot& snapshot) {
    if (!snapshot.exists) {
        engine::LogWarning("no player document " + snapshot.id + " to show the balance of");
        return;
    }
    const FirebaseData record = Record(snapshot);
    // The record is kept even if its balance proves unusable below; in that case the labels and
    // totalCoin keep their previous values.
    copies_.data = record;
    if (!record.TotalCoin || !ParseCoins(*record.TotalCoin)) {
        engine::LogError("player document " + snapshot.id + ": TotalCoin is not a whole number");
        return;
    }
    GlobalValues::Instance()->totalCoin = *record.TotalCoin;
    for (engine::Text* label : copies_.totalcoin)
        if (label) label->text = *record.TotalCoin;
}

// Calls done with the committed snapshot on success, with an error when the service failed, and
// with both pointers null when the ledger refused the change. It is not called at all if this
// object is gone. The pointers refer to the reply's own arguments, so done must not keep them
// after it returns.
void PlayerDocument::ChangeCoins(std::int64_t amount, const CoinsChanged& done) {
    // The decision runs on the service's thread, possibly more than once; the last attempt's verdict is
    // the one that committed or aborted, and it is read only after the reply arrives.
    auto verdict = std::make_shared<CoinChange>();
    db_.RunTransaction(
        kCollection, DocumentId(),
        [verdict, amount](const DocumentSnapshot& snapshot) {
            *verdict = CoinLedger::Add(snapshot, amount);
            return CoinLedger::Decision(*verdict);
        },
        [verdict, done, alive = alive_.Watch()](const DocumentSnapshot& committed) {
            if (alive()) done(*verdict, &committed, nullptr);
        },
        [verdict, done, alive = alive_.Watch()](const platform::ServiceError& error) {
            if (!alive()) return;
            // An abort alone does not mean a refusal: if the verdict was Changed, the abort is
            // passed on as a service failure.
            const bool refused =
                error.code == platform::ErrorCode::Aborted && verdict->verdict != CoinVerdict::Changed;
            done(*verdict, nullptr, refused ? nullptr : &error);
        });
}

void PlayerDocument::AddCash(const std::string& currId, int curramt) {
    if (currId != kCoinCurrency) {
        engine::LogWarning("AddCash: '" + currId + "' is no currency of the wallet; nothing added");
        return;
    }
    // This callback can use the object without a watch of its own, because ChangeCoins checks one
    // before calling it.
    ChangeCoins(curramt, [this, curramt](const CoinChange& change, const DocumentSnapshot* committed,
                                         const platform::ServiceError* failure) {
        if (committed) {
            engine::LogInfo("added " + std::to_string(curramt) + " coins: " + std::to_string(change.before) +
                            " -> " + std::to_string(change.after));
            // The committed snapshot already holds the new balance, so no further read is needed.
            ShowBalance(*committed);
            return;
        }
        if (failure) {
            engine::LogError(Faulted(*failure));
        } else {
            engine::LogError("AddCash of " + std::to_string(curramt) +
                             " refused, nothing written: " + CoinVerdictText(change.verdict));
        }
        // After a refusal or failure the balance is read again, so the labels follow the stored
        // value and not the amount that was asked for.
        GetCoin();
    });
}

}  // namespace economy
