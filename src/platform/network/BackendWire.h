#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "engine/net/HttpClient.h"
#include "platform/backend/BackendTypes.h"
#include "platform/common/Outcome.h"

// The game backend's Client API bodies: each request record as the JSON the service takes, and each
// result record read back from the `data` of a reply. Readers throw WireFormatError for a field of the
// wrong type or out of range; fields the service leaves out keep their defaults.
namespace platform::network::backendwire {

nlohmann::json Encode(const backend::LoginWithAndroidDeviceIDRequest& request);
nlohmann::json Encode(const backend::LoginWithFacebookRequest& request);
nlohmann::json Encode(const backend::GetPlayerProfileRequest& request);
nlohmann::json Encode(const backend::GetAccountInfoRequest& request);
nlohmann::json Encode(const backend::UpdateUserTitleDisplayNameRequest& request);
nlohmann::json Encode(const backend::UpdateAvatarUrlRequest& request);
nlohmann::json Encode(const backend::UpdatePlayerStatisticsRequest& request);
nlohmann::json Encode(const backend::GetLeaderboardRequest& request);
nlohmann::json Encode(const backend::GetLeaderboardAroundPlayerRequest& request);
nlohmann::json Encode(const backend::GetFriendLeaderboardRequest& request);
nlohmann::json Encode(const backend::GetFriendsListRequest& request);
nlohmann::json Encode(const backend::LinkFacebookAccountRequest& request);
nlohmann::json Encode(const backend::LinkAndroidDeviceIDRequest& request);
nlohmann::json Encode(const backend::UnlinkAndroidDeviceIDRequest& request);

// The refusal of a request that cannot be sent (a text in it is not UTF-8), naming the top-level field
// that holds the bad text in its details, as the service names a refused argument.
ServiceError RefusedRequest(const nlohmann::json& body, const std::string& why);

// Reads a result record from a reply's `data`.
template <class T>
T Decode(const nlohmann::json& data);

// The outcome of one reply: its `data` read as T, or the error it reports. The service's body decides,
// not the HTTP status; a missing reply or a body that is not the service's JSON is a failure that says
// so (Unavailable when the call may go through later).
template <class T>
Outcome<T> ReadReply(const engine::HttpResponse& response);

// The failure a body with an `error` reports, with its per-field details.
ServiceError ErrorOf(const nlohmann::json& body, long status);

}  // namespace platform::network::backendwire
