#pragma once

#include <string>

#include "platform/backend/BackendTypes.h"
#include "platform/common/Outcome.h"

namespace platform::backend {

// The game backend as the sign-in, score and leaderboard code uses it. A sign-in gives this client a
// session; every later call carries it, and a call made without one fails NotAuthenticated. Each call
// answers asynchronously: exactly one callback runs, on the main thread, when the engine drains its
// queue; absent callbacks are skipped.
class GameBackend {
public:
    virtual ~GameBackend() = default;

    virtual void LoginWithAndroidDeviceID(const LoginWithAndroidDeviceIDRequest& request,
                                          SuccessCallback<LoginResult> onSuccess,
                                          FailureCallback onFailure) = 0;
    virtual void LoginWithFacebook(const LoginWithFacebookRequest& request,
                                   SuccessCallback<LoginResult> onSuccess, FailureCallback onFailure) = 0;

    virtual void GetPlayerProfile(const GetPlayerProfileRequest& request,
                                  SuccessCallback<GetPlayerProfileResult> onSuccess,
                                  FailureCallback onFailure) = 0;
    virtual void GetAccountInfo(const GetAccountInfoRequest& request,
                                SuccessCallback<GetAccountInfoResult> onSuccess,
                                FailureCallback onFailure) = 0;
    // The name must have 3 to 25 characters.
    virtual void UpdateUserTitleDisplayName(const UpdateUserTitleDisplayNameRequest& request,
                                            SuccessCallback<UpdateUserTitleDisplayNameResult> onSuccess,
                                            FailureCallback onFailure) = 0;
    virtual void UpdateAvatarUrl(const UpdateAvatarUrlRequest& request,
                                 SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) = 0;
    // Each value replaces the player's previous value of that statistic.
    virtual void UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                                        SuccessCallback<EmptyResult> onSuccess,
                                        FailureCallback onFailure) = 0;

    // Highest value first; at most 100 rows a request.
    virtual void GetLeaderboard(const GetLeaderboardRequest& request,
                                SuccessCallback<GetLeaderboardResult> onSuccess,
                                FailureCallback onFailure) = 0;
    virtual void GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                            SuccessCallback<GetLeaderboardResult> onSuccess,
                                            FailureCallback onFailure) = 0;
    // The board among the player and the players linked to the player's Facebook friends.
    virtual void GetFriendLeaderboard(const GetFriendLeaderboardRequest& request,
                                      SuccessCallback<GetLeaderboardResult> onSuccess,
                                      FailureCallback onFailure) = 0;
    virtual void GetFriendsList(const GetFriendsListRequest& request,
                                SuccessCallback<GetFriendsListResult> onSuccess,
                                FailureCallback onFailure) = 0;

    // Refused (AlreadyExists) when the Facebook account or the device belongs to another player and
    // ForceLink is false; with ForceLink it moves to this player.
    virtual void LinkFacebookAccount(const LinkFacebookAccountRequest& request,
                                     SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) = 0;
    virtual void LinkAndroidDeviceID(const LinkAndroidDeviceIDRequest& request,
                                     SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) = 0;
    virtual void UnlinkAndroidDeviceID(const UnlinkAndroidDeviceIDRequest& request,
                                       SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) = 0;

    // The session this client holds: set when a sign-in reply arrives, dropped by ForgetAllCredentials.
    virtual bool IsClientLoggedIn() const = 0;
    virtual std::string LoggedInPlayFabId() const = 0;
    virtual void ForgetAllCredentials() = 0;
};

}  // namespace platform::backend
