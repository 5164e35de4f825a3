#pragma once

#include <functional>
#include <string>

namespace economy {
class PlayerSession;
}
namespace platform::backend {
class GameBackend;
}
namespace platform::docdb {
class DocumentDatabase;
}

namespace identity {

// Renames the signed-in player: the backend display name, then the player document, moved to the new
// name's id in one transaction, then the session. The next start files the player under the backend's
// name, so the two must never part: when either step fails, both are set back (the document moved back
// when it had moved, the old name sent again in case a lost reply hid a change) before the failure is
// reported. A reply that arrives after `alive` turned false is dropped.
class DisplayNameChange {
public:
    using Done = std::function<void()>;
    // `nameRefused`: the backend does not take the name (its length or characters), which trying again
    // will not change.
    using Failed = std::function<void(bool nameRefused)>;

    static void Run(platform::backend::GameBackend& backend, platform::docdb::DocumentDatabase& db,
                    economy::PlayerSession& session, const std::string& newName, std::function<bool()> alive,
                    Done onDone, Failed onFailed);
};

}  // namespace identity
