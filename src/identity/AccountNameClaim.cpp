/*
 * Decides in a transaction whether an account's claimed name stays or the proposed one is written,
 * and reads the name out of a snapshot.
 */
#include "identity/AccountNameClaim.h"

namespace identity {

using platform::docdb::DocMap;
using platform::docdb::DocumentSnapshot;
using platform::docdb::DocValue;
using platform::docdb::TransactionDecision;

TransactionDecision AccountNameClaim::Decide(const DocumentSnapshot& claim, const std::string& proposed) {
    // A record whose name field is missing, not text or empty counts as unclaimed and is
    // overwritten.
    if (!ClaimedName(claim).empty()) return TransactionDecision::Keep();
    return TransactionDecision::Overwrite(DocMap{{kField, DocValue(proposed)}});
}

std::string AccountNameClaim::ClaimedName(const DocumentSnapshot& claim) {
    const DocValue* name = claim.exists ? claim.Field(kField) : nullptr;
    const std::string* text = name ? name->AsText() : nullptr;
    return text ? *text : std::string();
}

}  // namespace identity
