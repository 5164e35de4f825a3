#pragma once

#include <optional>
#include <string>

#include "server/DocumentName.h"

namespace server {

// Who calls the documents surface: the operator (the operator key as the bearer token) or an account
// of the account service, with the backend player it is tied to when it is.
struct DocumentCaller {
    bool isOperator = false;
    std::string uid;
    std::optional<std::string> playFabId;

    // Whose transactions are whose.
    std::string Owner() const { return isOperator ? std::string("operator") : "account:" + uid; }
};

// The game's rules for its documents. Any signed-in account reads the player documents (the
// leaderboard shows other players' coins and scores), the name claims, the price list and the promoted
// games; an account writes only the player document filed under its own backend player
// ("PlayerId/<name>_<PlayFabId>", and what lies below it) and that player's name claim
// ("PlayerNames/<PlayFabId>"). Everything else is the operator's. Refusals are PERMISSION_DENIED.
class DocumentRules {
public:
    static void CheckRead(const DocumentCaller& caller, const DocumentName& name);
    static void CheckWrite(const DocumentCaller& caller, const DocumentName& name);
};

}  // namespace server
