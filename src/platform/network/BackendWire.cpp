/*
 * Turns request records of the game backend into JSON bodies, and HTTP replies back into result
 * records or a ServiceError. A call starts with an Encode overload; its reply goes to ReadReply,
 * which checks the envelope and hands `data` to the matching Decode specialization or the body to
 * ErrorOf. Decoders report bad input by throwing WireFormatError, which ReadReply catches, so its
 * callers get an Outcome instead. Nothing is kept between calls. A new result type needs a Decode
 * specialization placed above the instantiations and its own instantiation line at the end.
 */
#include "platform/network/BackendWire.h"

#include <limits>
#include <string_view>

#include "platform/network/StatusCodes.h"
#include "platform/network/WireJson.h"

namespace platform::network::backendwire {
namespace {

using nlohmann::json;
using namespace platform::backend;

// Takes just the account and profile switches from the caller and fixes the others to false,
// because Decode<LoginResult> reads only PlayerProfile and AccountInfo from the payload. Turning
// on another part has no effect until it is read there as well.
json InfoParameters(const GetPlayerCombinedInfoRequestParams& info) {
    return {{"GetUserAccountInfo", info.GetUserAccountInfo},
            {"GetPlayerProfile", info.GetPlayerProfile},
            {"GetPlayerStatistics", false},
            {"GetUserInventory", false},
            {"GetUserVirtualCurrency", false},
            {"GetUserData", false},
            {"GetUserReadOnlyData", false},
            {"GetCharacterList", false},
            {"GetTitleData", false},
            {"GetCharacterInventories", false}};
}

json Constraints(const PlayerProfileViewConstraints& constraints) {
    return {{"ShowDisplayName", constraints.ShowDisplayName}, {"ShowAvatarUrl", constraints.ShowAvatarUrl}};
}

// Reads a missing number as 0 and checks the range before the cast, which would otherwise wrap:
// 2147483647 passes, while 2147483648 would turn into -2147483648 and throws instead.
std::int32_t Int32At(const json& object, std::string_view key) {
    const auto value = IntegerAt(object, key).value_or(0);
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw WireFormatError("'" + std::string(key) + "' is out of the 32-bit range");
    return static_cast<std::int32_t>(value);
}

PlayerProfileModel Profile(const json& object) {
    return {TextOr(object, "PlayerId"), TextOr(object, "DisplayName"), TextOr(object, "AvatarUrl")};
}

// Tells an absent FacebookInfo (nullopt) from one that is there without an id (a value with an
// empty id). Account and the friends list share it.
std::optional<UserFacebookInfo> Facebook(const json& holder) {
    const json* info = ObjectAt(holder, "FacebookInfo");
    if (!info) return std::nullopt;
    return UserFacebookInfo{TextOr(*info, "FacebookId")};
}

UserAccountInfo Account(const json& object) {
    UserAccountInfo account;
    account.PlayFabId = TextOr(object, "PlayFabId");
    if (const json* title = ObjectAt(object, "TitleInfo"))
        account.TitleInfo = {TextOr(*title, "DisplayName"), TextOr(*title, "AvatarUrl")};
    account.FacebookInfo = Facebook(object);
    // The service describes one device as an object; a list of them is read as well.
    if (object.is_object() && object.contains("AndroidDeviceInfo") &&
        object.at("AndroidDeviceInfo").is_array()) {
        // The list is tried first because ObjectAt looks for an object under the key. Both forms
        // fill the same vector: an object adds one entry, a list one per element, and an absent
        // key leaves it empty.
        for (const json& device : object.at("AndroidDeviceInfo"))
            account.AndroidDeviceInfo.push_back({TextOr(device, "AndroidDeviceId")});
    } else if (const json* device = ObjectAt(object, "AndroidDeviceInfo")) {
        account.AndroidDeviceInfo.push_back({TextOr(*device, "AndroidDeviceId")});
    }
    return account;
}

// Searches the whole table by name before it tries a number, so the name wins when the two
// disagree: NotAuthenticated with number 1001 gives NotAuthenticated, not the NotFound of row
// 1001. An empty name, or the 0 that stands for an absent errorCode, matches no row; with neither
// known the HTTP status decides.
ErrorCode CodeOf(std::string_view name, std::int64_t number, long status) {
    struct Known {
        std::string_view name;
        std::int64_t number;
        ErrorCode code;
    };
    static constexpr Known kKnown[] = {
        {"InvalidParams", 1000, ErrorCode::InvalidArgument},
        {"AccountNotFound", 1001, ErrorCode::NotFound},
        {"AccountBanned", 1002, ErrorCode::NotAuthenticated},
        {"InvalidTitleId", 1004, ErrorCode::InvalidArgument},
        {"AccountAlreadyLinked", 1011, ErrorCode::AlreadyExists},
        {"LinkedAccountAlreadyClaimed", 1012, ErrorCode::AlreadyExists},
        {"InvalidFacebookToken", 1013, ErrorCode::InvalidArgument},
        {"AccountNotLinked", 1014, ErrorCode::NotFound},
        {"NameNotAvailable", 1058, ErrorCode::AlreadyExists},
        {"NotAuthenticated", 1074, ErrorCode::NotAuthenticated},
        {"InvalidSessionTicket", 1100, ErrorCode::NotAuthenticated},
        {"InternalServerError", 1110, ErrorCode::Internal},
        {"ServiceUnavailable", 1123, ErrorCode::Unavailable},
        {"ConcurrentEditError", 1133, ErrorCode::Aborted},
        {"APIClientRequestRateLimitExceeded", 1199, ErrorCode::Unavailable},
        {"ProfaneDisplayName", 1234, ErrorCode::InvalidArgument},
    };
    for (const Known& known : kKnown)
        if (known.name == name) return known.code;
    for (const Known& known : kKnown)
        if (known.number == number) return known.code;
    return ErrorCodeOfStatus(status);
}

}  // namespace

json Encode(const LoginWithAndroidDeviceIDRequest& request) {
    return {{"TitleId", request.TitleId},
            {"AndroidDeviceId", request.AndroidDeviceId},
            {"CreateAccount", request.CreateAccount},
            {"InfoRequestParameters", InfoParameters(request.InfoRequestParameters)}};
}

json Encode(const LoginWithFacebookRequest& request) {
    return {{"TitleId", request.TitleId},
            {"AccessToken", request.AccessToken},
            {"CreateAccount", request.CreateAccount},
            {"InfoRequestParameters", InfoParameters(request.InfoRequestParameters)}};
}

json Encode(const GetPlayerProfileRequest& request) {
    json body = {{"ProfileConstraints", {{"ShowDisplayName", true}, {"ShowAvatarUrl", true}}}};
    // An empty id is left out of the body instead of being sent as an empty text. The other
    // encoders that take a PlayFabId do the same.
    if (!request.PlayFabId.empty()) body["PlayFabId"] = request.PlayFabId;
    return body;
}

json Encode(const GetAccountInfoRequest& request) {
    // Starts as an object because a default json value is null: without an id the body must be {}
    // rather than null.
    json body = json::object();
    if (!request.PlayFabId.empty()) body["PlayFabId"] = request.PlayFabId;
    return body;
}

json Encode(const UpdateUserTitleDisplayNameRequest& request) {
    return {{"DisplayName", request.DisplayName}};
}

json Encode(const UpdateAvatarUrlRequest& request) { return {{"ImageUrl", request.ImageUrl}}; }

json Encode(const UpdatePlayerStatisticsRequest& request) {
    json statistics = json::array();
    for (const StatisticUpdate& update : request.Statistics)
        statistics.push_back({{"StatisticName", update.StatisticName}, {"Value", update.Value}});
    return {{"Statistics", statistics}};
}

json Encode(const GetLeaderboardRequest& request) {
    return {{"StatisticName", request.StatisticName},
            {"StartPosition", request.StartPosition},
            {"MaxResultsCount", request.MaxResultsCount},
            {"ProfileConstraints", Constraints(request.ProfileConstraints)}};
}

json Encode(const GetLeaderboardAroundPlayerRequest& request) {
    json body = {{"StatisticName", request.StatisticName},
                 {"MaxResultsCount", request.MaxResultsCount},
                 {"ProfileConstraints", Constraints(request.ProfileConstraints)}};
    if (!request.PlayFabId.empty()) body["PlayFabId"] = request.PlayFabId;
    return body;
}

json Encode(const GetFriendLeaderboardRequest& request) {
    return {{"StatisticName", request.StatisticName},
            {"StartPosition", request.StartPosition},
            {"MaxResultsCount", request.MaxResultsCount},
            {"IncludeFacebookFriends", request.IncludeFacebookFriends},
            {"ProfileConstraints", Constraints(request.ProfileConstraints)}};
}

json Encode(const GetFriendsListRequest& request) {
    return {{"IncludeFacebookFriends", request.IncludeFacebookFriends}};
}

json Encode(const LinkFacebookAccountRequest& request) {
    return {{"AccessToken", request.AccessToken}, {"ForceLink", request.ForceLink}};
}

json Encode(const LinkAndroidDeviceIDRequest& request) {
    return {{"AndroidDeviceId", request.AndroidDeviceId}, {"ForceLink", request.ForceLink}};
}

json Encode(const UnlinkAndroidDeviceIDRequest& request) {
    return {{"AndroidDeviceId", request.AndroidDeviceId}};
}

template <>
LoginResult Decode<LoginResult>(const json& data) {
    LoginResult result;
    // A login reply without these two fields is refused, while the fields further down may be
    // missing and then keep their defaults.
    result.PlayFabId = RequiredText(data, "PlayFabId");
    result.SessionTicket = RequiredText(data, "SessionTicket");
    // A ticket that is present but empty is refused too; otherwise the login would be reported as
    // a success without a ticket.
    if (result.SessionTicket.empty()) throw WireFormatError("'SessionTicket' is empty");
    result.NewlyCreated = BoolOr(data, "NewlyCreated", false);
    if (const json* payload = ObjectAt(data, "InfoResultPayload")) {
        if (const json* profile = ObjectAt(*payload, "PlayerProfile"))
            result.InfoResultPayload.PlayerProfile = Profile(*profile);
        if (const json* account = ObjectAt(*payload, "AccountInfo"))
            result.InfoResultPayload.AccountInfo = Account(*account);
    }
    return result;
}

template <>
GetPlayerProfileResult Decode<GetPlayerProfileResult>(const json& data) {
    const json* profile = ObjectAt(data, "PlayerProfile");
    // The profile is all this call returns, so a missing one is an error, whereas the login
    // decoder lets it be absent.
    if (!profile) throw WireFormatError("'PlayerProfile' is missing");
    return {Profile(*profile)};
}

template <>
GetAccountInfoResult Decode<GetAccountInfoResult>(const json& data) {
    const json* account = ObjectAt(data, "AccountInfo");
    if (!account) throw WireFormatError("'AccountInfo' is missing");
    return {Account(*account)};
}

template <>
UpdateUserTitleDisplayNameResult Decode<UpdateUserTitleDisplayNameResult>(const json& data) {
    return {TextOr(data, "DisplayName")};
}

template <>
EmptyResult Decode<EmptyResult>(const json& data) {
    if (!data.is_object()) throw WireFormatError("'data' is not an object");
    return {};
}

template <>
GetLeaderboardResult Decode<GetLeaderboardResult>(const json& data) {
    GetLeaderboardResult result;
    const json* rows = ArrayAt(data, "Leaderboard");
    // A reply without rows is an empty leaderboard, not a failure. A row with a number outside 32
    // bits, on the other hand, throws and fails the whole reply, so no partial list is returned.
    if (!rows) return result;
    for (const json& row : *rows) {
        PlayerLeaderboardEntry entry;
        entry.PlayFabId = TextOr(row, "PlayFabId");
        entry.DisplayName = TextOr(row, "DisplayName");
        entry.StatValue = Int32At(row, "StatValue");
        entry.Position = Int32At(row, "Position");
        if (const json* profile = ObjectAt(row, "Profile")) entry.Profile = Profile(*profile);
        // A row without a profile, or with one that has no PlayerId, takes the row's own id.
        // Profile.PlayerId thus stays empty only if the row has no PlayFabId either.
        if (entry.Profile.PlayerId.empty()) entry.Profile.PlayerId = entry.PlayFabId;
        result.Leaderboard.push_back(std::move(entry));
    }
    return result;
}

template <>
GetFriendsListResult Decode<GetFriendsListResult>(const json& data) {
    GetFriendsListResult result;
    const json* friends = ArrayAt(data, "Friends");
    if (!friends) return result;
    for (const json& row : *friends) {
        FriendInfo info;
        info.FriendPlayFabId = TextOr(row, "FriendPlayFabId");
        info.TitleDisplayName = TextOr(row, "TitleDisplayName");
        info.FacebookInfo = Facebook(row);
        result.Friends.push_back(std::move(info));
    }
    return result;
}

// Dumps each top-level value by itself and drops the text, since dump throws on invalid UTF-8 and
// so singles out the field. Bad text deeper down is reported under its top-level field: a broken
// StatisticName appears as Statistics. Several bad fields are all listed.
ServiceError RefusedRequest(const json& body, const std::string& why) {
    ServiceError error = ServiceError::Make(ErrorCode::InvalidArgument, "game backend: " + why);
    for (const auto& [field, value] : body.items()) {
        try {
            (void)value.dump();
        } catch (const json::exception&) {
            error.ErrorDetails[field].push_back(field + " is not valid UTF-8 text");
        }
    }
    return error;
}

ServiceError ErrorOf(const json& body, long status) {
    const std::string name = TextOr(body, "error");
    const std::int64_t number = IntegerAt(body, "errorCode").value_or(0);
    std::string message = TextOr(body, "errorMessage");
    if (message.empty()) message = name.empty() ? "the game backend refused the call" : name;
    ServiceError error = ServiceError::Named(CodeOf(name, number, status), name, "game backend: " + message);
    if (const json* details = ObjectAt(body, "errorDetails")) {
        for (const auto& [field, messages] : details->items()) {
            // Indexing creates the entry even if no text follows, so a refused field stays named
            // in the details with an empty list. Values that are not strings are skipped rather
            // than failing the error report.
            auto& list = error.ErrorDetails[field];
            if (messages.is_array()) {
                for (const json& text : messages)
                    if (text.is_string()) list.push_back(text.get<std::string>());
            } else if (messages.is_string()) {
                list.push_back(messages.get<std::string>());
            }
        }
    }
    return error;
}

template <class T>
Outcome<T> ReadReply(const engine::HttpResponse& response) {
    if (!response.Arrived())
        return ServiceError::Make(ErrorCode::Unavailable, "game backend unreachable: " + response.error);
    try {
        const json body = ParseWireJson(response.body);
        if (!body.is_object()) throw WireFormatError("reply is not a JSON object");
        // Tested before `data`, so a body that holds both counts as an error. A null `error` does
        // not count: {"error": null, "data": {}} goes on to Decode even with HTTP 400.
        if (body.contains("error") && !body.at("error").is_null()) return ErrorOf(body, response.status);
        const json* data = ObjectAt(body, "data");
        if (!data) {
            // With neither key the status is the only clue left: 404 with {} goes to ErrorOf,
            // which falls back on the status for its code, while 200 with {} counts as malformed.
            if (response.status >= 400) return ErrorOf(body, response.status);
            throw WireFormatError("reply holds neither 'data' nor 'error'");
        }
        return Decode<T>(*data);
    } catch (const WireFormatError& error) {
        // Format errors from parsing, from the checks above, from ErrorOf and from Decode all end
        // here. A body that is not JSON may be passing trouble under 503 or 429, so it is
        // Unavailable; the same body under 200 or 404 is Internal.
        const ErrorCode code =
            response.status >= 500 || response.status == 429 ? ErrorCode::Unavailable : ErrorCode::Internal;
        return ServiceError::Make(code, "game backend sent a malformed reply (HTTP " +
                                            std::to_string(response.status) + "): " + error.what());
    }
}

// The header only declares ReadReply and its body is defined here, so each T used elsewhere has to
// be instantiated in this list or the program does not link.
template Outcome<LoginResult> ReadReply<LoginResult>(const engine::HttpResponse&);
template Outcome<GetPlayerProfileResult> ReadReply<GetPlayerProfileResult>(const engine::HttpResponse&);
template Outcome<GetAccountInfoResult> ReadReply<GetAccountInfoResult>(const engine::HttpResponse&);
template Outcome<UpdateUserTitleDisplayNameResult> ReadReply<UpdateUserTitleDisplayNameResult>(
    const engine::HttpResponse&);
template Outcome<EmptyResult> ReadReply<EmptyResult>(const engine::HttpResponse&);
template Outcome<GetLeaderboardResult> ReadReply<GetLeaderboardResult>(const engine::HttpResponse&);
template Outcome<GetFriendsListResult> ReadReply<GetFriendsListResult>(const engine::HttpResponse&);

}  // namespace platform::network::backendwire
