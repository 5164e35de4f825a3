/*
 * Declares the in-process server that owns the account database and the live session tickets and
 * offers the game's backend calls as methods returning Outcome. A login comes first and yields a
 * ticket; the remaining public calls take it as their first argument and act for the player it
 * stands for. The private helpers hold the steps the calls share: storage error handling, ticket
 * checks, choice of player and building of replies. Accounts stay in the file, while tickets
 * belong to one server object.
 */
#pragma once

#include <filesystem>
#include <string>

#include "platform/backend/BackendDatabase.h"
#include "platform/backend/BackendTypes.h"
#include "platform/backend/FacebookDirectory.h"
#include "platform/backend/SessionTickets.h"
#include "platform/common/Outcome.h"

namespace platform::backend {

// The game backend's service side, run on this machine: it checks each request's title, session
// ticket and arguments, and answers from the account file `<data>/backend.sqlite`. Synchronous and
// used by one thread at a time (the client's worker); a second process opens its own server on the
// same folder, with its own sessions.
class BackendServer {
public:
    // Joined to dataDir, so servers given the same folder work on the same accounts.
    static constexpr const char* kFileName = "backend.sqlite";
    // Upper limit for MaxResultsCount in the three leaderboard calls; a larger count is refused,
    // not cut down to fit.
    static constexpr int kMaxLeaderboardRows = 100;
    static constexpr int kMinDisplayNameLength = 3;
    static constexpr int kMaxDisplayNameLength = 25;

    struct Options {
        std::filesystem::path dataDir;
        // Logins must match this exactly. Left empty it refuses each login, since an empty title
        // in the request is turned down before the comparison.
        std::string titleId;
        // Answers which Facebook user a token stands for and who that user's friends are.
        FacebookDirectory facebook = FacebookDirectory::TokenIsUser();
    };

    // Throws SqliteError when the account file cannot be opened.
    explicit BackendServer(Options options);

    Outcome<LoginResult> LoginWithAndroidDeviceID(const LoginWithAndroidDeviceIDRequest& request);
    Outcome<LoginResult> LoginWithFacebook(const LoginWithFacebookRequest& request);

    Outcome<GetPlayerProfileResult> GetPlayerProfile(const std::string& ticket,
                                                     const GetPlayerProfileRequest& request);
    Outcome<GetAccountInfoResult> GetAccountInfo(const std::string& ticket,
                                                 const GetAccountInfoRequest& request);
    Outcome<UpdateUserTitleDisplayNameResult> UpdateUserTitleDisplayName(
        const std::string& ticket, const UpdateUserTitleDisplayNameRequest& request);
    Outcome<EmptyResult> UpdateAvatarUrl(const std::string& ticket, const UpdateAvatarUrlRequest& request);
    Outcome<EmptyResult> UpdatePlayerStatistics(const std::string& ticket,
                                                const UpdatePlayerStatisticsRequest& request);

    Outcome<GetLeaderboardResult> GetLeaderboard(const std::string& ticket,
                                                 const GetLeaderboardRequest& request);
    Outcome<GetLeaderboardResult> GetLeaderboardAroundPlayer(
        const std::string& ticket, const GetLeaderboardAroundPlayerRequest& request);
    Outcome<GetLeaderboardResult> GetFriendLeaderboard(const std::string& ticket,
                                                       const GetFriendLeaderboardRequest& request);
    Outcome<GetFriendsListResult> GetFriendsList(const std::string& ticket,
                                                 const GetFriendsListRequest& request);

    Outcome<EmptyResult> LinkFacebookAccount(const std::string& ticket,
                                             const LinkFacebookAccountRequest& request);
    Outcome<EmptyResult> LinkAndroidDeviceID(const std::string& ticket,
                                             const LinkAndroidDeviceIDRequest& request);
    Outcome<EmptyResult> UnlinkAndroidDeviceID(const std::string& ticket,
                                               const UnlinkAndroidDeviceIDRequest& request);

private:
    using Player = BackendDatabase::Player;

    // Both templates are defined in the .cpp, so only code there can instantiate them. T has to be
    // named at the call because it cannot be deduced from the body.
    template <class T, class Body>
    Outcome<T> Guarded(Body&& body);
    template <class T, class Body>
    Outcome<T> Authenticated(const std::string& ticket, Body&& body);
    std::optional<ServiceError> CheckTitle(const std::string& titleId) const;
    Outcome<Player> Target(const Player& caller, const std::string& playFabId);
    LoginResult MakeLogin(const BackendDatabase::SignIn& signIn,
                          const GetPlayerCombinedInfoRequestParams& info);
    // Pass true for withCredentials only when the player is the one asking.
    UserAccountInfo AccountInfoOf(const Player& player, bool withCredentials);
    static GetLeaderboardResult MakeBoard(const std::vector<BackendDatabase::BoardRow>& rows,
                                          const PlayerProfileViewConstraints& constraints);

    // Must stay declared above database_, whose constructor argument is built from it.
    Options options_;
    BackendDatabase database_;
    // Tickets map to player keys, so a name change needs no update here.
    SessionTickets sessions_;
};

}  // namespace platform::backend
