/*
 * Rebuilds a returning player's lost document: the loss is reported, the best score settled, and
 * the result written in one transaction. Recover starts from the device's score and, where there
 * is a backend, waits for the published one; whichever way that goes, it ends in Write, which
 * builds the record through RecoveredDocument. Each reply first asks the alive_ watch and, once
 * that says no, does nothing more, so `then` does not run either.
 */
#include "economy/PlayerRecovery.h"

#include <algorithm>
#include <utility>

#include "economy/FirebaseData.h"
#include "economy/GlobalValues.h"
#include "economy/ItemCatalog.h"
#include "economy/PlayerDocument.h"
#include "economy/PrefKeys.h"
#include "economy/PublishedBest.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"
#include "panels/InfoDialog.h"
#include "platform/common/ServiceError.h"
#include "platform/docdb/DocumentDatabase.h"

namespace economy {

namespace {

using platform::docdb::DocMap;
using platform::docdb::DocumentSnapshot;
using platform::docdb::DocValue;
using platform::docdb::TransactionDecision;

}  // namespace

PlayerRecovery::PlayerRecovery(platform::docdb::DocumentDatabase& db, platform::backend::GameBackend* backend,
                               engine::SettingsStore& settings, std::function<panels::InfoDialog*()> dialog,
                               std::function<std::string()> socialUserName)
    : db_(db),
      backend_(backend),
      settings_(settings),
      dialog_(std::move(dialog)),
      socialUserName_(std::move(socialUserName)) {}

DocMap PlayerRecovery::RecoveredDocument(std::optional<std::string> socialName, const std::string& playFabId,
                                         std::int32_t trophies, const std::string& selectedBottle) {
    // Apart from the score and the purchases set below, the fields stay as a new player's record
    // has them.
    FirebaseData record = FirebaseData::NewPlayer(std::move(socialName), playFabId);
    record.Trophies = trophies;
    DocMap document = record.ToDocument();
    // The grant nests its bottles under kPurchaseField and then kMode. They are copied out so that
    // the selected bottle can join the starter one.
    DocMap bottles = *ItemCatalog::StarterGrant(GlobalValues::kStarterBottle)
                          .at(ItemCatalog::kPurchaseField)
                          .AsMap()
                          ->at(ItemCatalog::kMode)
                          .AsMap();
    // An empty name means no selection was stored. A selected bottle that is already in the grant
    // keeps the grant's own entry.
    if (!selectedBottle.empty() && !bottles.contains(selectedBottle))
        bottles[selectedBottle] = DocMap{{"currency", "CS"}};
    document[ItemCatalog::kPurchaseField] = DocMap{{ItemCatalog::kMode, std::move(bottles)}};
    return document;
}

void PlayerRecovery::Recover(const std::function<void()>& then) {
    // Said once, when the loss is found: whether this write commits, fails or finds the document made
    // meanwhile (by this run's earlier try whose reply was lost, or by another game), the coins are gone.
    if (!reported_) {
        // Set before anything is shown, so a later call in the same run goes straight on to the
        // score and the write.
        reported_ = true;
        engine::LogError("player document " + PlayerDocument::DocumentId() +
                         " is missing for a returning player; making it again from the best score and the "
                         "bottles still known");
        // Both an unset `dialog_` and one that returns null lead to the log line instead.
        if (panels::InfoDialog* dialog = dialog_ ? dialog_() : nullptr) {
            dialog->ShowAsInfo(kTitle, kCoinsLost, nullptr);
        } else {
            engine::LogWarning(kCoinsLost);
        }
    }
    const std::int32_t deviceBest = settings_.GetInt(PrefKeys::kHighScore, 0);
    if (!backend_) {
        Write(deviceBest, then);
        return;
    }
    PublishedBest::Read(
        *backend_, GlobalValues::Instance()->session.myPlayfabId(),
        [this, deviceBest, then, alive = alive_.Watch()](const std::optional<std::int32_t>& published) {
            // With 40 on the device and 55 published, 55 is written; with nothing published the
            // backend counts as 0 and 40 stays.
            if (alive()) Write(std::max(deviceBest, published.value_or(0)), then);
        },
        [this, deviceBest, then, alive = alive_.Watch()](const platform::ServiceError& error) {
            if (!alive()) return;
            engine::LogError("the backend's best score could not be read: " + error.ErrorMessage);
            // A failed read does not hold up the recovery; the device's score is used alone.
            Write(deviceBest, then);
        });
}

void PlayerRecovery::Write(std::int32_t trophies, const std::function<void()>& then) {
    std::optional<std::string> socialName;
    if (socialUserName_ && !socialUserName_().empty()) socialName = socialUserName_();
    const DocMap document = RecoveredDocument(socialName, GlobalValues::Instance()->session.myPlayfabId(),
                                              trophies, settings_.GetString(PrefKeys::kCurrentBalls, ""));
    db_.RunTransaction(
        PlayerDocument::kCollection, PlayerDocument::DocumentId(),
        [document](const DocumentSnapshot& snapshot) {
            // Decided on the snapshot the transaction hands in, so a document made since the loss
            // was noticed is kept with its coins.
            return snapshot.exists ? TransactionDecision::Keep() : TransactionDecision::Overwrite(document);
        },
        [then, alive = alive_.Watch()](const DocumentSnapshot&) {
            if (alive() && then) then();
        },
        [then, alive = alive_.Watch()](const platform::ServiceError& error) {
            if (!alive()) return;
            engine::LogError("this is faulted " + error.ErrorMessage);
            if (then) then();
        });
}

}  // namespace economy
