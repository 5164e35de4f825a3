/*
 * Turns game backend requests into account database calls and maps what comes back to result
 * records. The two logins check the title, find or create the player and issue a session ticket
 * through MakeLogin. The other calls hand that ticket to Authenticated, which resolves it to a
 * freshly read player and passes the player to the call's own lambda, where arguments are checked
 * and the database is asked. Refusals travel as ServiceError values inside Outcome, and Guarded
 * turns a SqliteError thrown on the way into one as well. A client therefore logs in first and
 * sends the ticket with later calls.
 */
#include "platform/backend/BackendServer.h"

#include "platform/common/Utf8Text.h"

namespace platform::backend {
namespace {

// The general message is the same for each refused argument; the specific one is filed under the
// field's name in ErrorDetails, which is how a caller can tell what to correct.
ServiceError Invalid(const std::string& field, const std::string& message) {
    ServiceError error = ServiceError::Make(ErrorCode::InvalidArgument, "Invalid input parameters");
    error.ErrorDetails[field].push_back(message);
    return error;
}

// Named as the service names it, with the field's message as every refused argument carries one.
ServiceError InvalidFacebookToken() {
    ServiceError error = Invalid("AccessToken", "The Facebook access token is not valid");
    // Only the error's name is replaced here; the field detail that Invalid filed under
    // AccessToken stays in place.
    error.Error = "InvalidFacebookToken";
    return error;
}

// Shared by the three leaderboard calls. An empty optional means the arguments may go on to the
// database, which has no argument rules of its own. Counts of 0 and 100 pass, -1 and 101 are
// refused. The first failed test ends the check, so a request with several bad arguments reports
// just one of them.
std::optional<ServiceError> CheckBoardRequest(const std::string& statistic, int start, int count) {
    if (statistic.empty()) return Invalid("StatisticName", "StatisticName is required");
    if (start < 0) return Invalid("StartPosition", "StartPosition must not be negative");
    if (count < 0 || count > BackendServer::kMaxLeaderboardRows) {
        return Invalid("MaxResultsCount", "MaxResultsCount must be from 0 to " +
                                              std::to_string(BackendServer::kMaxLeaderboardRows));
    }
    return std::nullopt;
}

}  // namespace

// The database path is read from options_, not from the parameter, which has been moved from by
// then. This works because the class declares options_ before database_: members are initialised
// in declaration order, whatever order is written here.
BackendServer::BackendServer(Options options)
    : options_(std::move(options)), database_(options_.dataDir / kFileName) {}

// Passes the body's Outcome through unchanged and converts only SqliteError; other exceptions go
// on to the caller. Database calls report failure by throwing, so code that reaches database_ has
// to run inside this or inside Authenticated, which uses it.
template <class T, class Body>
Outcome<T> BackendServer::Guarded(Body&& body) {
    try {
        return body();
    } catch (const SqliteError& error) {
        // Busy is tested first, so an error that counted as both busy and damaged would be
        // reported as Unavailable. An error that is neither becomes Internal.
        const ErrorCode code = error.Busy()      ? ErrorCode::Unavailable
                               : error.Damaged() ? ErrorCode::StoreUnusable
                                                 : ErrorCode::Internal;
        return ServiceError::Make(code, std::string("backend storage: ") + error.what());
    }
}

// The body runs only after the ticket is present, is known to sessions_ and leads to a player
// still in the database. A request with both a bad ticket and a bad argument is therefore answered
// with NotAuthenticated. Since the body runs inside Guarded, it can call database_ without
// handling SqliteError itself.
template <class T, class Body>
Outcome<T> BackendServer::Authenticated(const std::string& ticket, Body&& body) {
    if (ticket.empty()) {
        return ServiceError::Make(ErrorCode::NotAuthenticated, "Must be logged in to call this method");
    }
    const auto key = sessions_.PlayerOf(ticket);
    if (!key) return ServiceError::Make(ErrorCode::NotAuthenticated, "Invalid session ticket");
    return Guarded<T>([&]() -> Outcome<T> {
        // The session yields only a key, so the player is read again for each call. The body sees
        // the display name and avatar address as stored now, not as they were at login.
        const auto player = database_.PlayerByKey(*key);
        if (!player)
            return ServiceError::Make(ErrorCode::NotAuthenticated, "The session's account no longer exists");
        return body(*player);
    });
}

// An empty optional means the title is accepted. Only the logins ask this; later calls rest on the
// ticket that a login issued.
std::optional<ServiceError> BackendServer::CheckTitle(const std::string& titleId) const {
    if (titleId.empty()) return Invalid("TitleId", "TitleId is required");
    if (titleId != options_.titleId) return Invalid("TitleId", "Unknown title id");
    return std::nullopt;
}

// Last step of both logins, reached once the database has found or made the player. Call it under
// Guarded, because the account part may read the database. The profile and account parts stay
// unset unless the request asked for them.
LoginResult BackendServer::MakeLogin(const BackendDatabase::SignIn& signIn,
                                     const GetPlayerCombinedInfoRequestParams& info) {
    LoginResult result;
    result.PlayFabId = signIn.player.playFabId;
    result.NewlyCreated = signIn.created;
    result.SessionTicket = sessions_.Issue(signIn.player.key);
    if (info.GetPlayerProfile) {
        result.InfoResultPayload.PlayerProfile =
            PlayerProfileModel{signIn.player.playFabId, signIn.player.displayName, signIn.player.avatarUrl};
    }
    // The player signing in is the one described, so the links are included.
    if (info.GetUserAccountInfo) result.InfoResultPayload.AccountInfo = AccountInfoOf(signIn.player, true);
    return result;
}

// Reads the links from the database, so it needs Guarded around it. With withCredentials false the
// Facebook field stays unset and the device list empty, which looks the same as a player who has
// no links.
UserAccountInfo BackendServer::AccountInfoOf(const Player& player, bool withCredentials) {
    UserAccountInfo info;
    info.PlayFabId = player.playFabId;
    info.TitleInfo = UserTitleInfo{player.displayName, player.avatarUrl};
    // A device id or Facebook id signs in as the player, so only the player may see its own links.
    if (!withCredentials) return info;
    if (auto facebook = database_.FacebookOf(player.key)) info.FacebookInfo = UserFacebookInfo{*facebook};
    for (auto& device : database_.DevicesOf(player.key))
        info.AndroidDeviceInfo.push_back({std::move(device)});
    return info;
}

// Title and device id are checked before the database is touched, so a refused request cannot
// create a player. With CreateAccount off, an unknown device gives AccountNotFound; with it on,
// the database makes a player and the reply has NewlyCreated set.
Outcome<LoginResult> BackendServer::LoginWithAndroidDeviceID(const LoginWithAndroidDeviceIDRequest& request) {
    if (auto invalid = CheckTitle(request.TitleId)) return *invalid;
    if (request.AndroidDeviceId.empty()) return Invalid("AndroidDeviceId", "AndroidDeviceId is required");
    return Guarded<LoginResult>([&]() -> Outcome<LoginResult> {
        auto signIn = database_.SignInByDevice(request.AndroidDeviceId, request.CreateAccount);
        if (!signIn) {
            return ServiceError::Named(ErrorCode::NotFound, "AccountNotFound",
                                       "User not found: no account has this device");
        }
        return MakeLogin(*signIn, request.InfoRequestParameters);
    });
}

Outcome<LoginResult> BackendServer::LoginWithFacebook(const LoginWithFacebookRequest& request) {
    if (auto invalid = CheckTitle(request.TitleId)) return *invalid;
    // The token is resolved to a Facebook user before the database is asked, so a token that names
    // nobody creates no account even when CreateAccount is set. The database is given the user id,
    // not the token.
    const auto facebookUser = options_.facebook.userOfToken(request.AccessToken);
    if (!facebookUser) return InvalidFacebookToken();
    return Guarded<LoginResult>([&]() -> Outcome<LoginResult> {
        auto signIn = database_.SignInByFacebook(*facebookUser, request.CreateAccount);
        if (!signIn) {
            return ServiceError::Named(ErrorCode::NotFound, "AccountNotFound",
                                       "User not found: no account has this Facebook account");
        }
        return MakeLogin(*signIn, request.InfoRequestParameters);
    });
}

// Picks the player a request is about. An empty id or the caller's own id returns the caller as
// already read, without a second query; another id is looked up and gives NotFound when no player
// has it. It may read the database, so it belongs inside an Authenticated body.
Outcome<BackendDatabase::Player> BackendServer::Target(const Player& caller, const std::string& playFabId) {
    if (playFabId.empty() || playFabId == caller.playFabId) return caller;
    auto player = database_.FindPlayer(playFabId);
    if (!player) return ServiceError::Make(ErrorCode::NotFound, "User not found: " + playFabId);
    return *player;
}

Outcome<GetPlayerProfileResult> BackendServer::GetPlayerProfile(const std::string& ticket,
                                                                const GetPlayerProfileRequest& request) {
    return Authenticated<GetPlayerProfileResult>(
        ticket, [&](const Player& caller) -> Outcome<GetPlayerProfileResult> {
            auto target = Target(caller, request.PlayFabId);
            if (!target.Ok()) return target.Error();
            // This refers into target, so target has to stay alive until the result has copied the
            // strings.
            const Player& player = target.Value();
            return GetPlayerProfileResult{
                PlayerProfileModel{player.playFabId, player.displayName, player.avatarUrl}};
        });
}

Outcome<GetAccountInfoResult> BackendServer::GetAccountInfo(const std::string& ticket,
                                                            const GetAccountInfoRequest& request) {
    return Authenticated<GetAccountInfoResult>(
        ticket, [&](const Player& caller) -> Outcome<GetAccountInfoResult> {
            auto target = Target(caller, request.PlayFabId);
            if (!target.Ok()) return target.Error();
            const Player& player = target.Value();
            // Keys are compared rather than testing for an empty PlayFabId, so a caller who names
            // their own id also gets their links, while another player's account comes back
            // without them.
            return GetAccountInfoResult{AccountInfoOf(player, player.key == caller.key)};
        });
}

Outcome<UpdateUserTitleDisplayNameResult> BackendServer::UpdateUserTitleDisplayName(
    const std::string& ticket, const UpdateUserTitleDisplayNameRequest& request) {
    return Authenticated<UpdateUserTitleDisplayNameResult>(
        ticket, [&](const Player& caller) -> Outcome<UpdateUserTitleDisplayNameResult> {
            // The limits are compared with a character count because size() counts bytes, and a
            // letter that takes two bytes in UTF-8 would count twice. Both bounds are inclusive: 3
            // and 25 pass, 2 and 26 are refused.
            const int length = Utf8CharacterCount(request.DisplayName);
            if (length < kMinDisplayNameLength || length > kMaxDisplayNameLength) {
                return Invalid("DisplayName", "DisplayName must be from " +
                                                  std::to_string(kMinDisplayNameLength) + " to " +
                                                  std::to_string(kMaxDisplayNameLength) + " characters");
            }
            database_.SetDisplayName(caller.key, request.DisplayName);
            return UpdateUserTitleDisplayNameResult{request.DisplayName};
        });
}

Outcome<EmptyResult> BackendServer::UpdateAvatarUrl(const std::string& ticket,
                                                    const UpdateAvatarUrlRequest& request) {
    return Authenticated<EmptyResult>(ticket, [&](const Player& caller) -> Outcome<EmptyResult> {
        // An empty address is refused, so this call cannot be used to clear an avatar.
        if (request.ImageUrl.empty()) return Invalid("ImageUrl", "ImageUrl is required");
        database_.SetAvatarUrl(caller.key, request.ImageUrl);
        return EmptyResult{};
    });
}

Outcome<EmptyResult> BackendServer::UpdatePlayerStatistics(const std::string& ticket,
                                                           const UpdatePlayerStatisticsRequest& request) {
    return Authenticated<EmptyResult>(ticket, [&](const Player& caller) -> Outcome<EmptyResult> {
        if (request.Statistics.empty())
            return Invalid("Statistics", "Statistics must name at least one statistic");
        // The names are checked in a pass of their own before anything is written. If the third of
        // three updates has no name, the first two are not stored either.
        for (const auto& update : request.Statistics) {
            if (update.StatisticName.empty()) return Invalid("StatisticName", "StatisticName is required");
        }
        database_.UpdateStatistics(caller.key, request.Statistics);
        return EmptyResult{};
    });
}

// Keeps the order and positions the database gave, so an entry's Position need not match its index
// in the list: the first entry of a page can have position 20. The constraints affect only the
// nested Profile; the entry's own DisplayName is filled regardless.
GetLeaderboardResult BackendServer::MakeBoard(const std::vector<BackendDatabase::BoardRow>& rows,
                                              const PlayerProfileViewConstraints& constraints) {
    GetLeaderboardResult result;
    result.Leaderboard.reserve(rows.size());
    for (const auto& row : rows) {
        PlayerLeaderboardEntry entry;
        entry.PlayFabId = row.player.playFabId;
        entry.DisplayName = row.player.displayName;
        entry.StatValue = row.value;
        entry.Position = row.position;
        entry.Profile.PlayerId = row.player.playFabId;
        if (constraints.ShowDisplayName) entry.Profile.DisplayName = row.player.displayName;
        if (constraints.ShowAvatarUrl) entry.Profile.AvatarUrl = row.player.avatarUrl;
        result.Leaderboard.push_back(std::move(entry));
    }
    return result;
}

Outcome<GetLeaderboardResult> BackendServer::GetLeaderboard(const std::string& ticket,
                                                            const GetLeaderboardRequest& request) {
    return Authenticated<GetLeaderboardResult>(ticket, [&](const Player&) -> Outcome<GetLeaderboardResult> {
        if (auto invalid =
                CheckBoardRequest(request.StatisticName, request.StartPosition, request.MaxResultsCount)) {
            return *invalid;
        }
        return MakeBoard(
            database_.Leaderboard(request.StatisticName, request.StartPosition, request.MaxResultsCount),
            request.ProfileConstraints);
    });
}

// With 10 rows asked for and the player at position 50, the board starts at 50 - 9 / 2 = 46 and
// runs to 55 if enough players follow. At position 2 the start is held at 0. A player without a
// value for the statistic gets an empty board, not an error.
Outcome<GetLeaderboardResult> BackendServer::GetLeaderboardAroundPlayer(
    const std::string& ticket, const GetLeaderboardAroundPlayerRequest& request) {
    return Authenticated<GetLeaderboardResult>(
        ticket, [&](const Player& caller) -> Outcome<GetLeaderboardResult> {
            // This request has no start position, so 0 stands in and only the name and count can
            // be refused.
            if (auto invalid = CheckBoardRequest(request.StatisticName, 0, request.MaxResultsCount))
                return *invalid;
            auto target = Target(caller, request.PlayFabId);
            if (!target.Ok()) return target.Error();
            return MakeBoard(database_.LeaderboardAround(target.Value().key, request.StatisticName,
                                                         request.MaxResultsCount),
                             request.ProfileConstraints);
        });
}

Outcome<GetLeaderboardResult> BackendServer::GetFriendLeaderboard(
    const std::string& ticket, const GetFriendLeaderboardRequest& request) {
    return Authenticated<GetLeaderboardResult>(
        ticket, [&](const Player& caller) -> Outcome<GetLeaderboardResult> {
            if (auto invalid = CheckBoardRequest(request.StatisticName, request.StartPosition,
                                                 request.MaxResultsCount)) {
                return *invalid;
            }
            // The caller is on the board even without friends or a Facebook link. Positions count
            // within this group, so StartPosition 0 means the best of the members, not the best of
            // the whole board.
            std::vector<std::int64_t> members{caller.key};
            if (request.IncludeFacebookFriends) {
                if (auto facebook = database_.FacebookOf(caller.key)) {
                    const auto friends = database_.PlayersOfFacebook(options_.facebook.friendsOf(*facebook));
                    members.insert(members.end(), friends.begin(), friends.end());
                }
            }
            return MakeBoard(database_.LeaderboardAmong(request.StatisticName, members, request.StartPosition,
                                                        request.MaxResultsCount),
                             request.ProfileConstraints);
        });
}

Outcome<GetFriendsListResult> BackendServer::GetFriendsList(const std::string& ticket,
                                                            const GetFriendsListRequest& request) {
    return Authenticated<GetFriendsListResult>(
        ticket, [&](const Player& caller) -> Outcome<GetFriendsListResult> {
            GetFriendsListResult result;
            // Not asking for Facebook friends, or having no Facebook link, gives an empty list and
            // counts as success.
            if (!request.IncludeFacebookFriends) return result;
            const auto facebook = database_.FacebookOf(caller.key);
            if (!facebook) return result;
            for (const auto& friendKey :
                 database_.PlayersOfFacebook(options_.facebook.friendsOf(*facebook))) {
                // The keys and the player rows come from separate queries, so a key may no longer
                // have a row; such a friend is left out and the rest are still returned.
                const auto player = database_.PlayerByKey(friendKey);
                if (!player) continue;
                FriendInfo info{player->playFabId, player->displayName, std::nullopt};
                if (auto friendFacebook = database_.FacebookOf(friendKey))
                    info.FacebookInfo = UserFacebookInfo{*friendFacebook};
                result.Friends.push_back(std::move(info));
            }
            return result;
        });
}

Outcome<EmptyResult> BackendServer::LinkFacebookAccount(const std::string& ticket,
                                                        const LinkFacebookAccountRequest& request) {
    return Authenticated<EmptyResult>(ticket, [&](const Player& caller) -> Outcome<EmptyResult> {
        const auto facebookUser = options_.facebook.userOfToken(request.AccessToken);
        if (!facebookUser) return InvalidFacebookToken();
        // ForceLink is passed on as sent. The database reads the present links and writes the new
        // one under one write lock, so the answer cannot go stale between the two.
        switch (database_.LinkFacebook(caller.key, *facebookUser, request.ForceLink)) {
            case BackendDatabase::Link::Linked:
                return EmptyResult{};
            case BackendDatabase::Link::ClaimedByOther:
                return ServiceError::Named(ErrorCode::AlreadyExists, "LinkedAccountAlreadyClaimed",
                                           "This Facebook account is already linked to another player");
            case BackendDatabase::Link::PlayerHasAnother:
                return ServiceError::Named(ErrorCode::AlreadyExists, "AccountAlreadyLinked",
                                           "This player is already linked to another Facebook account");
        }
        // Reached only if the value matches none of the cases above; without it the lambda could
        // end without returning an Outcome.
        return ServiceError::Make(ErrorCode::Internal, "unexpected link state");
    });
}

Outcome<EmptyResult> BackendServer::LinkAndroidDeviceID(const std::string& ticket,
                                                        const LinkAndroidDeviceIDRequest& request) {
    return Authenticated<EmptyResult>(ticket, [&](const Player& caller) -> Outcome<EmptyResult> {
        if (request.AndroidDeviceId.empty()) return Invalid("AndroidDeviceId", "AndroidDeviceId is required");
        // The database settles both the claim and ForceLink; here a result other than Linked
        // becomes the single refusal.
        if (database_.LinkDevice(caller.key, request.AndroidDeviceId, request.ForceLink) !=
            BackendDatabase::Link::Linked) {
            return ServiceError::Named(ErrorCode::AlreadyExists, "LinkedAccountAlreadyClaimed",
                                       "This device is already linked to another player");
        }
        return EmptyResult{};
    });
}

Outcome<EmptyResult> BackendServer::UnlinkAndroidDeviceID(const std::string& ticket,
                                                          const UnlinkAndroidDeviceIDRequest& request) {
    return Authenticated<EmptyResult>(ticket, [&](const Player& caller) -> Outcome<EmptyResult> {
        if (request.AndroidDeviceId.empty()) return Invalid("AndroidDeviceId", "AndroidDeviceId is required");
        // False covers a device linked to nobody as well as one linked to another player, and both
        // get the same NotFound.
        if (!database_.UnlinkDevice(caller.key, request.AndroidDeviceId)) {
            return ServiceError::Make(ErrorCode::NotFound, "This device is not linked to the player");
        }
        return EmptyResult{};
    });
}

}  // namespace platform::backend
