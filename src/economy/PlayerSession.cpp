#include "economy/PlayerSession.h"

#include "engine/core/Log.h"

namespace economy {

std::string PlayerSession::DocumentIdFor(const std::string& playerName, const std::string& playFabId) {
    return playerName + "_" + playFabId;
}

void PlayerSession::Begin(const std::string& playFabId, const std::string& playerName, bool returning) {
    if (playFabId.empty() || playerName.empty()) {
        engine::LogError("a session needs the player's backend id and display name; none begun");
        return;
    }
    playFabId_ = playFabId;
    playerName_ = playerName;
    documentId_ = DocumentIdFor(playerName, playFabId);
    returning_ = returning;
}

void PlayerSession::Renamed(const std::string& playerName) {
    if (!Active() || playerName.empty()) return;
    playerName_ = playerName;
    documentId_ = DocumentIdFor(playerName, playFabId_);
}

void PlayerSession::End() { *this = PlayerSession(); }

}  // namespace economy
