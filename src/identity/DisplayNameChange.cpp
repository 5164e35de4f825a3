/*
 * Renames a player in two places that cannot be changed in one step: the display name at the
 * backend, then the player document, whose id is built from the name and the backend id. The steps
 * are chained through reply callbacks that share one Change. If the document cannot follow, it is
 * moved back and the old name is sent again, so both return to the old name where those requests
 * succeed. The session is renamed last.
 */
#include "identity/DisplayNameChange.h"

#include <memory>
#include <utility>

#include "economy/AssetsManager.h"
#include "economy/PlayerSession.h"
#include "engine/core/Log.h"
#include "identity/PlayFabAuthentication.h"
#include "platform/backend/GameBackend.h"
#include "platform/docdb/DocumentDatabase.h"

namespace identity {

namespace {

namespace backend = platform::backend;

// What the callbacks need after Run has returned; the shared pointers they hold keep it alive.
// backend, db and session are only references and must outlive the requests. oldName is copied at
// the start, as both the old document id and the way back depend on it.
struct Change {
    backend::GameBackend& backend;
    platform::docdb::DocumentDatabase& db;
    economy::PlayerSession& session;
    std::string oldName;
    std::string playFabId;
    std::function<bool()> alive;
    DisplayNameChange::Done onDone;
    DisplayNameChange::Failed onFailed;
};

// Sends the old name again and reports the failure, whatever that reply says.
void RestoreName(const std::shared_ptr<Change>& change) {
    auto report = [change] {
        if (change->alive()) change->onFailed(false);
    };
    change->backend.UpdateUserTitleDisplayName(
        {change->oldName}, [report](const backend::UpdateUserTitleDisplayNameResult&) { report(); },
        [report](const platform::ServiceError& error) {
            engine::LogError("the display name could not be set back: " + error.ErrorMessage);
            report();
        });
}

void MoveDocument(const std::shared_ptr<Change>& change, const std::string& newName) {
    const std::string oldId = economy::PlayerSession::DocumentIdFor(change->oldName, change->playFabId);
    const std::string newId = economy::PlayerSession::DocumentIdFor(newName, change->playFabId);
    change->db.Move(
        economy::AssetsManager::kCollection, oldId, newId,
        [change, newName](const platform::docdb::DocumentSnapshot&) {
            if (!change->alive()) return;
            // Only now do backend and document agree on the new name; until here a failure leaves
            // the session on the old one.
            change->session.Renamed(newName);
            engine::LogInfo("Success->deleted");
            change->onDone();
        },
        [change, oldId, newId](const platform::ServiceError& error) {
            if (!change->alive()) return;
            engine::LogError("the player document could not follow the new name: " + error.ErrorMessage);
            // A move whose reply was lost may have gone through: moving back finds the document
            // wherever it is (a missing source moves nothing).
            change->db.Move(
                economy::AssetsManager::kCollection, newId, oldId,
                [change](const platform::docdb::DocumentSnapshot&) {
                    if (change->alive()) RestoreName(change);
                },
                [change](const platform::ServiceError& back) {
                    engine::LogError("the player document could not be moved back: " + back.ErrorMessage);
                    // RestoreName also delivers the failure, so it runs whether or not the
                    // document came back.
                    if (change->alive()) RestoreName(change);
                });
        });
}

}  // namespace

// onFailed gets true only when the backend refuses the name as invalid, and false for other
// failures. The two early exits report before Run returns; later results are dropped once alive()
// is false.
void DisplayNameChange::Run(backend::GameBackend& backend, platform::docdb::DocumentDatabase& db,
                            economy::PlayerSession& session, const std::string& newName,
                            std::function<bool()> alive, Done onDone, Failed onFailed) {
    if (!session.Active()) {
        engine::LogError("a display name change needs a signed-in player");
        onFailed(false);
        return;
    }
    if (newName == session.PlayerName()) {
        onDone();
        return;
    }
    auto change =
        std::make_shared<Change>(Change{backend, db, session, session.PlayerName(), session.myPlayfabId(),
                                        std::move(alive), std::move(onDone), std::move(onFailed)});
    backend.UpdateUserTitleDisplayName(
        {newName},
        [change](const backend::UpdateUserTitleDisplayNameResult& reply) {
            // The document id is built from the name the backend replied with, not the one
            // requested, so it matches what was stored.
            if (change->alive()) MoveDocument(change, reply.DisplayName);
        },
        [change](const platform::ServiceError& error) {
            if (!change->alive()) return;
            PlayFabAuthentication::PlayFabErrorCallback(error);
            if (error.code == platform::ErrorCode::InvalidArgument) {
                // A refused name was never stored.
                change->onFailed(true);
                return;
            }
            // With other errors the name may have been stored although the reply failed, so the
            // old one is sent again.
            RestoreName(change);
        });
}

}  // namespace identity
