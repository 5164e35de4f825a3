#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/net/HttpClient.h"
#include "platform/accounts/AccountTypes.h"
#include "platform/common/Outcome.h"

// The account service's REST bodies: the tokens a sign-up, a link or a profile change hands out, the
// snake_case reply of a token refresh, an account as a look-up describes it, and the service's errors
// ({"error":{"code","message":"CODE[ : detail]"}}). Readers throw network::WireFormatError.
namespace platform::network::accountwire {

struct Grant {
    std::string idToken;
    std::string refreshToken;
    std::chrono::seconds expiresIn{0};
    std::string localId;
};

// signUp, signInWithIdp and update (with returnSecureToken): camelCase.
Grant DecodeGrant(const nlohmann::json& reply);
// Whether the reply carries new tokens (update leaves them out unless asked).
bool HasGrant(const nlohmann::json& reply);
// securetoken: snake_case.
Grant DecodeRefresh(const nlohmann::json& reply);
// One account record ({localId, displayName?, photoUrl?, providerUserInfo?}).
accounts::AccountUser DecodeUser(const nlohmann::json& record);
// The first of a look-up's users; throws when there is none.
accounts::AccountUser DecodeLookup(const nlohmann::json& reply);

// The error code at the front of a message ("TOKEN_EXPIRED : ..." -> TOKEN_EXPIRED) as our code.
ErrorCode CodeOf(const std::string& message, long status);
ServiceError ErrorOf(const engine::HttpResponse& response);
// The body of a reply that succeeded, parsed; otherwise the failure it reports.
Outcome<nlohmann::json> ReadReply(const engine::HttpResponse& response);

}  // namespace platform::network::accountwire
