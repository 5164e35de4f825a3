#pragma once

#include <string>

#include "platform/docdb/DocumentSnapshot.h"
#include "platform/docdb/TransactionDecision.h"

namespace identity {

// The name an account is first given, claimed once per account in the document database: a record keyed
// by the backend id, written only while it is absent, whose name every start then uses. Two first starts
// at once on one folder sign in to one account (they share the device id) and each proposes a guest
// name; whichever claim commits first names the account for both, so both file the player under one
// document id and the second start finds the first one's document.
class AccountNameClaim {
public:
    static constexpr const char* kCollection = "PlayerNames";
    static constexpr const char* kField = "playerName";

    // Keeps a name claimed before, or claims `proposed`.
    static platform::docdb::TransactionDecision Decide(const platform::docdb::DocumentSnapshot& claim,
                                                       const std::string& proposed);
    // The name a committed claim holds; empty when it holds none.
    static std::string ClaimedName(const platform::docdb::DocumentSnapshot& claim);
};

}  // namespace identity
