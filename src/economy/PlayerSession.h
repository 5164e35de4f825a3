#pragma once

#include <string>

namespace economy {

// The signed-in player as every later request names them: the backend id, the display name and the
// player document's id, fixed together when the sign-in completes. The document id is taken once, here,
// so that a display name changing later cannot send writes to another player's document; a rename
// moves the document first and only then tells the session (Renamed).
class PlayerSession {
public:
    // The player document's id: display name, an underscore, backend id. Characters an id cannot hold
    // ("/", control characters, bytes that are not UTF-8) are written as "%" and two hex digits; names
    // without them keep exactly the ids their documents are stored under.
    static std::string DocumentIdFor(const std::string& playerName, const std::string& playFabId);

    // The sign-in has named the player; both must be non-empty. `returning`: the device signed in to this
    // account before (its settings say so and the backend did not just create the account), so the
    // player's document should exist and its loss is an error, not a new player.
    void Begin(const std::string& playFabId, const std::string& playerName, bool returning = false);
    // The player's document now lives under the new name's id.
    void Renamed(const std::string& playerName);
    void End();

    bool Active() const { return !documentId_.empty(); }
    const std::string& myPlayfabId() const { return playFabId_; }
    const std::string& PlayerName() const { return playerName_; }
    const std::string& DocumentId() const { return documentId_; }
    bool Returning() const { return returning_; }

private:
    std::string playFabId_;
    std::string playerName_;
    std::string documentId_;
    bool returning_ = false;
};

}  // namespace economy
