/*
 * Turns the game backend's HTTP calls into calls on the backend, leaderboard and social cores, and
 * their results into JSON. Register binds every route; Client and Operator wrap each handler so
 * that it gets a parsed body, returns only the data object and leaves the envelope to Ok. Handlers
 * report failure by throwing ApiError, which WriteError lays out as the error body. Nothing is
 * kept between requests: a client handler that needs a player finds it again from the session
 * ticket through Caller, while operator handlers have no player and pass the key check instead.
 */
#include "server/BackendApi.h"

#include <utility>

#include "server/BackendErrors.h"
#include "server/Clock.h"

namespace server {
namespace errors = backend_errors;
namespace {

using Json = nlohmann::json;

// The text goes into the body's "status" beside the numeric code. A status without a case here
// reads as InternalServerError: a thrown 409 would give code 409 with that text, so a new status
// needs its own case.
std::string StatusName(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "BadRequest";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "NotFound";
        case 413:
            return "PayloadTooLarge";
        case 429:
            return "TooManyRequests";
        case 503:
            return "ServiceUnavailable";
        default:
            return "InternalServerError";
    }
}

// The HTTP status and the body's "code" are both taken from the error, so they agree.
void WriteError(httplib::Response& response, const ApiError& error) {
    Json body = {{"code", error.status},
                 {"status", StatusName(error.status)},
                 {"error", error.name},
                 {"errorCode", error.number},
                 {"errorMessage", error.what()}};
    // Details map the field to a list of messages: an error on TitleId gives {"TitleId": ["TitleId
    // is required"]}. Errors that blame no field leave the key out.
    if (!error.field.empty()) body["errorDetails"] = {{error.field, {error.what()}}};
    http::Reply(response, error.status, body);
}

// The entries are positional, so they must keep the order in which ErrorStyle declares its
// members. The first writes an error; the others build the errors that the shared HTTP helpers
// raise themselves, so those carry this surface's names too.
const http::ErrorStyle kStyle{
    WriteError,
    [](const std::string& message) { return errors::InvalidParams("", message); },
    [](const std::string& message) { return errors::ServiceUnavailable(message); },
    [](const std::string& message) { return errors::InternalServerError(message); },
    [](const std::string& message) { return errors::InternalServerError(message); },
    [](const std::string& message) { return errors::RateLimitExceeded(message); },
};

Json Ok(const Json& data) { return {{"code", 200}, {"status", "OK"}, {"data", data}}; }

// An empty string stands for "not set" in a player's texts. Leaving the key out lets a client tell
// a missing name or avatar by the key's absence.
void PutIfSet(Json& object, const char* name, const std::string& value) {
    if (!value.empty()) object[name] = value;
}

// The player id is given in every case; the flags decide only whether the name and the avatar may
// appear, and each still has to be set.
Json Profile(const BackendCore::Player& player, bool name, bool avatar) {
    Json profile = {{"PlayerId", player.playFabId}};
    if (name) PutIfSet(profile, "DisplayName", player.displayName);
    if (avatar) PutIfSet(profile, "AvatarUrl", player.avatarUrl);
    return profile;
}

// The value is read as 64 bits and checked before it is narrowed. Without the check 4294967306
// would wrap to 10 and pass for an ordinary count. Only the int range is checked here; limits that
// belong to a board are left to LeaderboardCore.
int Count(const Json& request, const char* name, int fallback) {
    const std::int64_t value = http::Integer(request, name, kStyle, fallback);
    if (value < INT32_MIN || value > INT32_MAX)
        throw errors::InvalidParams(name, std::string(name) + " is out of range");
    return static_cast<int>(value);
}

// A missing or null ProfileConstraints becomes an empty object, so Board can look up its flags
// without a case for absence. Any other type that is not an object is refused.
Json Constraints(const Json& request) {
    const auto it = request.find("ProfileConstraints");
    if (it == request.end() || it->is_null()) return Json::object();
    if (!it->is_object())
        throw errors::InvalidParams("ProfileConstraints", "ProfileConstraints must be an object");
    return *it;
}

}  // namespace

BackendApi::BackendApi(BackendCore& backend, LeaderboardCore& boards, SocialCore& social,
                       const OperatorKey& key)
    : backend_(backend), boards_(boards), social_(social), key_(key) {}

const http::ErrorStyle& BackendApi::Style() { return kStyle; }

// A missing header reads as an empty string, which Authenticate refuses with its own "must be
// logged in" error. Each call costs a session lookup, so handlers keep the result when they need
// the player twice.
BackendCore::Player BackendApi::Caller(const httplib::Request& raw) {
    return backend_.Authenticate(raw.get_header_value("X-Authorization"));
}

void BackendApi::CheckOperator(const httplib::Request& raw) const {
    if (!key_.Matches(raw.get_header_value("X-SecretKey"))) {
        throw ApiError(401, "NotAuthorized", "This call needs the title's secret key in X-SecretKey", 1089);
    }
}

Json BackendApi::AccountInfo(const BackendCore::Player& player, bool withCredentials) {
    // FirstLogin repeats the creation time, as the player record holds only creation and last
    // login.
    Json titleInfo = {{"Created", Rfc3339(player.createdUs)},
                      {"FirstLogin", Rfc3339(player.createdUs)},
                      {"LastLogin", Rfc3339(player.lastLoginUs)}};
    PutIfSet(titleInfo, "DisplayName", player.displayName);
    PutIfSet(titleInfo, "AvatarUrl", player.avatarUrl);
    Json info = {
        {"PlayFabId", player.playFabId}, {"Created", Rfc3339(player.createdUs)}, {"TitleInfo", titleInfo}};
    // A device id or a social account signs in as the player: only the player may see its own.
    if (!withCredentials) return info;
    // The links are read only past the check above, so looking at another player costs no link
    // query.
    const BackendCore::Links links = backend_.LinksOf(player.key);
    if (links.facebookId) {
        Json facebook = {{"FacebookId", *links.facebookId}};
        // FullName is left out when the social account can't be found; the linked id is still
        // reported.
        if (auto account = social_.Find(*links.facebookId)) facebook["FullName"] = account->name;
        info["FacebookInfo"] = facebook;
    }
    // The reply has room for one device, though a player may have several. LinksOf sorts them, so
    // the same one is shown each time: with "b7" and "a1" linked, it is "a1".
    if (!links.devices.empty()) info["AndroidDeviceInfo"] = {{"AndroidDeviceId", links.devices.front()}};
    return info;
}

// Both kinds of sign-in share this reply, so they give the same fields whichever credential was
// used.
Json BackendApi::Login(const BackendCore::SignIn& signIn, const Json& request) {
    Json data = {{"SessionTicket", signIn.ticket},
                 {"PlayFabId", signIn.player.playFabId},
                 {"NewlyCreated", signIn.created},
                 {"SettingsForUser", {{"NeedsAttribution", false}, {"GatherDeviceInfo", false}}}};
    // The player was read before the sign-in updated its row, so this is the sign-in before this
    // one. A player made at 10:00 who signs in at 12:00 and again at 15:00 is told 12:00 the last
    // time. A new player has no earlier sign-in, so the key is left out.
    if (!signIn.created) data["LastLoginTime"] = Rfc3339(signIn.player.lastLoginUs);
    // Starts as an object because a default Json is null: a client that asks for nothing still
    // gets {} as its payload.
    Json payload = Json::object();
    const auto info = request.find("InfoRequestParameters");
    if (info != request.end() && info->is_object()) {
        if (http::Flag(*info, "GetPlayerProfile", kStyle))
            payload["PlayerProfile"] = Profile(signIn.player, true, true);
        // Credentials are included since the reply goes to the one who has just signed in as this
        // player.
        if (http::Flag(*info, "GetUserAccountInfo", kStyle))
            payload["AccountInfo"] = AccountInfo(signIn.player, true);
    }
    data["InfoResultPayload"] = payload;
    return data;
}

// ShowDisplayName and ShowAvatarUrl govern only the nested Profile. The entry's own DisplayName is
// present whenever the player has one.
Json BackendApi::Board(const std::vector<LeaderboardCore::Row>& rows, const Json& request) {
    const Json constraints = Constraints(request);
    const bool name = http::Flag(constraints, "ShowDisplayName", kStyle);
    const bool avatar = http::Flag(constraints, "ShowAvatarUrl", kStyle);
    // An explicit array, so a board without rows is sent as [] and not as null.
    Json board = Json::array();
    for (const auto& row : rows) {
        Json entry = {{"PlayFabId", row.player.playFabId},
                      {"StatValue", row.value},
                      {"Position", row.position},
                      {"Profile", Profile(row.player, name, avatar)}};
        PutIfSet(entry, "DisplayName", row.player.displayName);
        board.push_back(entry);
    }
    return {{"Leaderboard", board}, {"Version", 0}};
}

// This doesn't check the ticket, because the two sign-in calls come before there is one. Every
// other client handler must call Caller itself.
void BackendApi::Client(httplib::Server& server, const std::string& method, Method body) {
    auto handle = [body = std::move(body)](const httplib::Request& raw, httplib::Response& response) {
        http::Reply(response, 200, Ok(body(http::JsonBody(raw, kStyle), raw)));
    };
    // The stored handlers capture the BackendApi through their bodies, so it must outlive the
    // server's use of them.
    server.Post("/Client/" + method, http::Guarded(kStyle, std::move(handle)));
}

// Takes the full path, unlike Client, because operator calls live under both /Server/ and /Admin/.
void BackendApi::Operator(httplib::Server& server, const std::string& path, Method body) {
    auto handle = [this, body = std::move(body)](const httplib::Request& raw, httplib::Response& response) {
        // The key is checked before the body is parsed, so a caller without it learns nothing
        // about what the body should hold.
        CheckOperator(raw);
        http::Reply(response, 200, Ok(body(http::JsonBody(raw, kStyle), raw)));
    };
    server.Post(path, http::Guarded(kStyle, std::move(handle)));
}

void BackendApi::Register(httplib::Server& server) {
    using Request = httplib::Request;
    Client(server, "LoginWithAndroidDeviceID", [this](const Json& request, const Request&) {
        // The title comes first: a request for another title must not make a player or open a
        // session here.
        backend_.CheckTitle(http::Text(request, "TitleId", kStyle));
        return Login(backend_.LoginWithDevice(http::Text(request, "AndroidDeviceId", kStyle),
                                              http::Flag(request, "CreateAccount", kStyle)),
                     request);
    });
    Client(server, "LoginWithFacebook", [this](const Json& request, const Request&) {
        backend_.CheckTitle(http::Text(request, "TitleId", kStyle));
        return Login(backend_.LoginWithFacebook(http::Text(request, "AccessToken", kStyle),
                                                http::Flag(request, "CreateAccount", kStyle)),
                     request);
    });
    Client(server, "GetPlayerProfile", [this](const Json& request, const Request& raw) {
        // An empty PlayFabId means the caller, by the rule in Target.
        const auto player = backend_.Target(Caller(raw), http::Text(request, "PlayFabId", kStyle));
        return Json{{"PlayerProfile", Profile(player, true, true)}};
    });
    Client(server, "GetAccountInfo", [this](const Json& request, const Request& raw) {
        const auto caller = Caller(raw);
        const auto player = backend_.Target(caller, http::Text(request, "PlayFabId", kStyle));
        // Compares keys rather than testing for an empty PlayFabId, so players who name their own
        // id see their credentials as well.
        return Json{{"AccountInfo", AccountInfo(player, player.key == caller.key)}};
    });
    Client(server, "UpdateUserTitleDisplayName", [this](const Json& request, const Request& raw) {
        const auto caller = Caller(raw);
        const std::string name = http::Text(request, "DisplayName", kStyle);
        backend_.SetDisplayName(caller, name);
        // The name is echoed as sent: SetDisplayName stores it unchanged or throws.
        return Json{{"DisplayName", name}};
    });
    Client(server, "UpdateAvatarUrl", [this](const Json& request, const Request& raw) {
        backend_.SetAvatarUrl(Caller(raw), http::Text(request, "ImageUrl", kStyle));
        return Json::object();
    });
    Client(server, "UpdatePlayerStatistics", [this](const Json& request, const Request& raw) {
        const auto caller = Caller(raw);
        const auto statistics = request.find("Statistics");
        if (statistics == request.end() || !statistics->is_array()) {
            throw errors::InvalidParams("Statistics", "Statistics must be an array");
        }
        // The whole list is checked and collected before anything is written, so a bad third entry
        // leaves the first two unwritten as well.
        std::vector<LeaderboardCore::Update> updates;
        for (const Json& statistic : *statistics) {
            if (!statistic.is_object())
                throw errors::InvalidParams("Statistics", "a statistic must be an object");
            const std::int64_t value = http::Integer(statistic, "Value", kStyle);
            if (value < INT32_MIN || value > INT32_MAX)
                throw errors::InvalidParams("Value", "Value must fit 32 bits");
            updates.push_back(
                {http::Text(statistic, "StatisticName", kStyle), static_cast<std::int32_t>(value)});
        }
        boards_.UpdateStatistics(caller.key, updates);
        return Json::object();
    });
    Client(server, "GetLeaderboard", [this](const Json& request, const Request& raw) {
        // Called only for its refusal: the board is the same for all players, but reading it needs
        // a valid ticket.
        Caller(raw);
        return Board(boards_.Board(http::Text(request, "StatisticName", kStyle),
                                   Count(request, "StartPosition", 0), Count(request, "MaxResultsCount", 10)),
                     request);
    });
    Client(server, "GetLeaderboardAroundPlayer", [this](const Json& request, const Request& raw) {
        const auto caller = Caller(raw);
        const std::string statistic = http::Text(request, "StatisticName", kStyle);
        const int count = Count(request, "MaxResultsCount", 10);
        // The request is checked before Target, so a bad one is refused without a player lookup.
        // This call takes no start position, hence the 0.
        LeaderboardCore::CheckRequest(statistic, 0, count);
        const auto player = backend_.Target(caller, http::Text(request, "PlayFabId", kStyle));
        return Board(boards_.Around(player.key, statistic, count), request);
    });
    Client(server, "GetFriendLeaderboard", [this](const Json& request, const Request& raw) {
        const auto caller = Caller(raw);
        const std::string statistic = http::Text(request, "StatisticName", kStyle);
        const int start = Count(request, "StartPosition", 0);
        const int count = Count(request, "MaxResultsCount", 10);
        LeaderboardCore::CheckRequest(statistic, start, count);
        // The caller is put in first, so a player with no Facebook link, or without the flag,
        // still gets a board drawn from themselves alone.
        std::vector<std::int64_t> members{caller.key};
        if (http::Flag(request, "IncludeFacebookFriends", kStyle)) {
            if (const auto facebook = backend_.LinksOf(caller.key).facebookId) {
                for (const auto& [player, id] : backend_.PlayersOfFacebook(social_.FriendsOf(*facebook))) {
                    members.push_back(player.key);
                }
            }
        }
        return Board(boards_.Among(statistic, members, start, count), request);
    });
    Client(server, "GetFriendsList", [this](const Json& request, const Request& raw) {
        const auto caller = Caller(raw);
        Json friends = Json::array();
        if (http::Flag(request, "IncludeFacebookFriends", kStyle)) {
            if (const auto facebook = backend_.LinksOf(caller.key).facebookId) {
                // Only friends whose social account is linked to a player come back, so the list
                // can be shorter than the one on the social side.
                for (const auto& [player, id] : backend_.PlayersOfFacebook(social_.FriendsOf(*facebook))) {
                    Json info = {{"FriendPlayFabId", player.playFabId},
                                 {"FacebookInfo", {{"FacebookId", id}}}};
                    PutIfSet(info, "TitleDisplayName", player.displayName);
                    if (auto account = social_.Find(id)) info["FacebookInfo"]["FullName"] = account->name;
                    friends.push_back(info);
                }
            }
        }
        return Json{{"Friends", friends}};
    });
    Client(server, "LinkFacebookAccount", [this](const Json& request, const Request& raw) {
        backend_.LinkFacebook(Caller(raw), http::Text(request, "AccessToken", kStyle),
                              http::Flag(request, "ForceLink", kStyle));
        return Json::object();
    });
    Client(server, "LinkAndroidDeviceID", [this](const Json& request, const Request& raw) {
        backend_.LinkDevice(Caller(raw), http::Text(request, "AndroidDeviceId", kStyle),
                            http::Flag(request, "ForceLink", kStyle));
        return Json::object();
    });
    Client(server, "UnlinkAndroidDeviceID", [this](const Json& request, const Request& raw) {
        backend_.UnlinkDevice(Caller(raw), http::Text(request, "AndroidDeviceId", kStyle));
        return Json::object();
    });

    Operator(server, "/Server/GetLeaderboard", [this](const Json& request, const Request&) {
        return Board(boards_.Board(http::Text(request, "StatisticName", kStyle),
                                   Count(request, "StartPosition", 0), Count(request, "MaxResultsCount", 10)),
                     request);
    });
    Operator(server, "/Server/GetPlayerProfile", [this](const Json& request, const Request&) {
        const auto player = backend_.FindPlayer(http::Text(request, "PlayFabId", kStyle));
        // There is no caller to fall back on here, so an empty PlayFabId ends in this error rather
        // than meaning "me".
        if (!player) throw errors::AccountNotFound("User not found");
        return Json{{"PlayerProfile", Profile(*player, true, true)}};
    });
    Operator(server, "/Admin/ListPlayers", [this](const Json& request, const Request&) {
        const int limit = Count(request, "Limit", 100);
        // The lower bound also protects the paging below: a limit of 0 would equal the size of an
        // empty page, and back() on an empty vector is undefined.
        if (limit < 1 || limit > 1000) throw errors::InvalidParams("Limit", "Limit must be from 1 to 1000");
        const auto players = backend_.Players(http::Integer(request, "After", kStyle), limit);
        Json list = Json::array();
        for (const auto& player : players) {
            list.push_back({{"PlayFabId", player.playFabId},
                            {"DisplayName", player.displayName},
                            {"AvatarUrl", player.avatarUrl},
                            {"Created", Rfc3339(player.createdUs)},
                            {"LastLogin", Rfc3339(player.lastLoginUs)}});
        }
        Json data = {{"Players", list}};
        // A full page may have more behind it, so its last key is handed out to be sent back as
        // After. With 250 players and a limit of 100 the pages hold 100, 100 and 50, the last
        // without After. With 200, a third, empty page ends the listing.
        if (static_cast<int>(players.size()) == limit) data["After"] = players.back().key;
        return data;
    });
    Operator(server, "/Admin/ImportPlayer", [this](const Json& request, const Request&) {
        std::vector<std::pair<std::string, std::int32_t>> statistics;
        const auto given = request.find("Statistics");
        // Statistics are optional in an import: anything but an array counts as none given, where
        // UpdatePlayerStatistics refuses it.
        if (given != request.end() && given->is_array()) {
            for (const Json& statistic : *given) {
                if (!statistic.is_object())
                    throw errors::InvalidParams("Statistics", "a statistic must be an object");
                const std::int64_t value = http::Integer(statistic, "Value", kStyle);
                if (value < INT32_MIN || value > INT32_MAX)
                    throw errors::InvalidParams("Value", "Value must fit 32 bits");
                statistics.emplace_back(http::Text(statistic, "StatisticName", kStyle),
                                        static_cast<std::int32_t>(value));
            }
        }
        const auto player = backend_.ImportPlayer(http::Text(request, "AndroidDeviceId", kStyle),
                                                  http::Text(request, "DisplayName", kStyle), statistics);
        return Json{{"PlayFabId", player.playFabId}};
    });
    Operator(server, "/Admin/SocialToken", [this](const Json& request, const Request&) {
        const auto grant = social_.TokenFor(http::Text(request, "Name", kStyle));
        return Json{{"access_token", grant.accessToken},
                    {"user_id", grant.account.id},
                    {"name", grant.account.name},
                    {"expires_in", (grant.expiresUs - NowUs()) / 1000000}};
    });
    Operator(server, "/Admin/SocialFriends", [this](const Json& request, const Request&) {
        social_.MakeFriends(http::Text(request, "Name", kStyle), http::Text(request, "FriendName", kStyle));
        return Json::object();
    });
    // Must stay the last registration: the server takes the first pattern that matches, so placed
    // earlier this one would swallow every call registered after it.
    server.Post(R"(/(Client|Server|Admin)/.*)",
                http::Guarded(kStyle, [](const httplib::Request& raw, httplib::Response&) {
                    throw ApiError(404, "APINotFound", "No such method: " + raw.path, 1063);
                }));
}

}  // namespace server
