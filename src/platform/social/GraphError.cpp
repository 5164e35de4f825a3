/*
 * Writes a refusal into a result as error text plus dictionary; a zero subcode is left out and
 * each call draws its own trace id.
 */
#include "platform/social/GraphError.h"

#include "platform/accounts/RandomHex.h"

namespace platform::social {

void GraphError::Fill(SocialResult& result) const {
    result.error = message;
    nlohmann::json error = {{"message", message}, {"type", type}, {"code", code}};
    if (subcode != 0) error["error_subcode"] = subcode;
    error["fbtrace_id"] = accounts::RandomHex(64);
    result.dictionary = nlohmann::json{{"error", std::move(error)}};
}

}  // namespace platform::social
