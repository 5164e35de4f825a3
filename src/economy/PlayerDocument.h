#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "economy/AliveToken.h"
#include "economy/CoinLedger.h"
#include "economy/FirebaseData.h"
#include "platform/docdb/DocValue.h"
#include "platform/docdb/DocumentSnapshot.h"

namespace engine {
class Text;
}
namespace platform {
struct ServiceError;
}
namespace platform::docdb {
class DocumentDatabase;
}

namespace economy {

class PlayerRecovery;
class StartUpSequence;

// The player document, the store of record for coins, best score and owned items: created for a new
// player, read at start-up and after another part's write, and shown through `data`, the coin and
// trophy labels and the globals' copies, which only ever show what was stored. Every change of the
// balance is one transaction on the stored "TotalCoin", decided by CoinLedger from the stored value (a
// purchase is one too, made by the store with the price list read in the same transaction).
//
// A plain object owned by AssetsManager: it answers replies and has no frame calls. What a new document
// leads to, the read of the player's bottles, belongs to the store, which itself shows balances through
// this class; so that read is handed in as `readInventory` rather than as the store.
class PlayerDocument {
public:
    static constexpr const char* kCollection = "PlayerId";
    static constexpr const char* kCoinCurrency = "CN";

    // What the reads fill: fields of AssetsManager that other screens read.
    struct Copies {
        FirebaseData& data;
        const std::vector<engine::Text*>& totalcoin;
        const std::vector<engine::Text*>& Trophy_text;
        bool& inventoryloaded;
    };

    // `socialUserName` gives a new player's document its social-network name (empty: none). `recovery`
    // makes the document of a returning player that has lost it; without one, a missing document is
    // always a new player's.
    PlayerDocument(platform::docdb::DocumentDatabase& db, StartUpSequence& startUp, Copies copies,
                   std::function<std::string()> socialUserName, std::function<void()> readInventory,
                   PlayerRecovery* recovery = nullptr);

    // The signed-in player's document id, as the session fixed it.
    static std::string DocumentId();

    void SetPlayerData();
    // The start-up's read: fills the copies, sets `inventoryloaded` and lets the overlay close.
    void GetPlayerData();
    // The refresh after another part wrote the document.
    void updatedata();

    void AddCash(const std::string& currId, int curramt);
    void GetCoin();

    // Whether the document has been read in this run.
    bool PlayerDataLoaded() const { return playerDataLoaded_; }

    // Shows the balance of a stored document on the labels and in the globals.
    void ShowBalance(const platform::docdb::DocumentSnapshot& snapshot);

private:
    enum class Load { StartUp, Refresh };

    // `committed` is the stored document after a change went through; `failure` the service's error
    // when the change could not be tried. Neither: the change was refused (see the verdict).
    using CoinsChanged =
        std::function<void(const CoinChange&, const platform::docdb::DocumentSnapshot* committed,
                           const platform::ServiceError* failure)>;
    // Adds `amount` (negative: takes it) in one transaction on the stored balance.
    void ChangeCoins(std::int64_t amount, const CoinsChanged& done);

    void ReadPlayerData(Load load);
    static FirebaseData Record(const platform::docdb::DocumentSnapshot& snapshot);
    void ShowStored(const FirebaseData& record);

    platform::docdb::DocumentDatabase& db_;
    StartUpSequence& startUp_;
    Copies copies_;
    std::function<std::string()> socialUserName_;
    std::function<void()> readInventory_;
    PlayerRecovery* recovery_;
    bool playerDataLoaded_ = false;
    AliveToken alive_;
};

}  // namespace economy
