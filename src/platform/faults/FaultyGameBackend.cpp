/*
 * Passes game backend calls on to a wrapped backend through the fault injector. The overrides with
 * callbacks only name a GameBackend method and leave the work to one of two templates: SignIn for
 * the two logins, Forward for the rest. Both wrap the real call in a lambda and let the injector
 * stand between it and the caller's callbacks; SignIn adds a step that clears the client's
 * credentials. The three calls that answer at once bypass the injector.
 */
#include "platform/faults/FaultyGameBackend.h"

namespace platform {

using namespace backend;

FaultyGameBackend::FaultyGameBackend(std::unique_ptr<GameBackend> inner,
                                     std::shared_ptr<FaultInjector> faults)
    : inner_(std::move(inner)), faults_(std::move(faults)) {}

// Both type parameters are deduced from the member pointer, so a caller names only the method, and
// a request of another type does not compile. The template can live in this source file because it
// is private and used only here.
template <class T, class Request>
void FaultyGameBackend::Forward(Operation<T, Request> operation, const Request& request,
                                SuccessCallback<T> onSuccess, FailureCallback onFailure) {
    // The injector gets a callable instead of a finished call, so it controls which callbacks the
    // inner method sees. The lambda borrows operation and request by reference, so it may run only
    // before Forward returns. Calling through inner_ matters: the same member pointer applied to
    // this would land in the wrapper's own override and come back here without end.
    faults_->Call<T>(
        [&](SuccessCallback<T> success, FailureCallback failure) {
            (inner_.get()->*operation)(request, std::move(success), std::move(failure));
        },
        std::move(onSuccess), std::move(onFailure));
}

// Differs from Forward because a successful login also changes the client, which then holds a
// session. The extra last argument drops the credentials when the reply is lost; otherwise
// IsClientLoggedIn could report a session whose sign-in the caller was told had failed.
template <class Request>
void FaultyGameBackend::SignIn(Operation<LoginResult, Request> operation, const Request& request,
                               SuccessCallback<LoginResult> onSuccess, FailureCallback onFailure) {
    // The clean-up lambda copies this plain pointer and uses neither the wrapper nor the request,
    // so it can run after SignIn has returned, as long as the wrapped backend exists. It clears
    // the credentials without asking whether a session existed before, unlike
    // FaultySocialProvider, which remembers that.
    GameBackend* client = inner_.get();
    faults_->Call<LoginResult>(
        [&](SuccessCallback<LoginResult> success, FailureCallback failure) {
            (client->*operation)(request, std::move(success), std::move(failure));
        },
        std::move(onSuccess), std::move(onFailure), [client] { client->ForgetAllCredentials(); });
}

void FaultyGameBackend::LoginWithAndroidDeviceID(const LoginWithAndroidDeviceIDRequest& request,
                                                 SuccessCallback<LoginResult> onSuccess,
                                                 FailureCallback onFailure) {
    SignIn(&GameBackend::LoginWithAndroidDeviceID, request, std::move(onSuccess), std::move(onFailure));
}

void FaultyGameBackend::LoginWithFacebook(const LoginWithFacebookRequest& request,
                                          SuccessCallback<LoginResult> onSuccess, FailureCallback onFailure) {
    SignIn(&GameBackend::LoginWithFacebook, request, std::move(onSuccess), std::move(onFailure));
}

// Forward is enough from here on: these calls are not logins, so a lost reply leaves no new
// session to clear in the client.
void FaultyGameBackend::GetPlayerProfile(const GetPlayerProfileRequest& request,
                                         SuccessCallback<GetPlayerProfileResult> onSuccess,
                                         FailureCallback onFailure) {
    Forward(&GameBackend::GetPlayerProfile, request, std::move(onSuccess), std::move(onFailure));
}

void FaultyGameBackend::GetAccountInfo(const GetAccountInfoRequest& request,
                                       SuccessCallback<GetAccountInfoResult> onSuccess,
                                       FailureCallback onFailure) {
    Forward(&GameBackend::GetAccountInfo, request, std::move(onSuccess), std::move(onFailure));
}

void FaultyGameBackend::UpdateUserTitleDisplayName(
    const UpdateUserTitleDisplayNameRequest& request,
    SuccessCallback<UpdateUserTitleDisplayNameResult> onSuccess, FailureCallback onFailure) {
    Forward(&GameBackend::UpdateUserTitleDisplayName, request, std::move(onSuccess), std::move(onFailure));
}

void FaultyGameBackend::UpdateAvatarUrl(const UpdateAvatarUrlRequest& request,
                                        SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) {
    Forward(&GameBackend::UpdateAvatarUrl, request, std::move(onSuccess), std::move(onFailure));
}

// Forward hands over no clean-up step, so if the reply is lost after the wrapped backend has
// stored the statistics, nothing here takes them back.
void FaultyGameBackend::UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                                               SuccessCallback<EmptyResult> onSuccess,
                                               FailureCallback onFailure) {
    Forward(&GameBackend::UpdatePlayerStatistics, request, std::move(onSuccess), std::move(onFailure));
}

void FaultyGameBackend::GetLeaderboard(const GetLeaderboardRequest& request,
                                       SuccessCallback<GetLeaderboardResult> onSuccess,
                                       FailureCallback onFailure) {
    Forward(&GameBackend::GetLeaderboard, request, std::move(onSuccess), std::move(onFailure));
}

void FaultyGameBackend::GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                                   SuccessCallback<GetLeaderboardResult> onSuccess,
                                                   FailureCallback onFailure) {
    Forward(&GameBackend::GetLeaderboardAroundPlayer, request, std::move(onSuccess), std::move(onFailure));
}

void FaultyGameBackend::GetFriendLeaderboard(const GetFriendLeaderboardRequest& request,
                                             SuccessCallback<GetLeaderboardResult> onSuccess,
                                             FailureCallback onFailure) {
    Forward(&GameBackend::GetFriendLeaderboard, request, std::move(onSuccess), std::move(onFailure));
}

void FaultyGameBackend::GetFriendsList(const GetFriendsListRequest& request,
                                       SuccessCallback<GetFriendsListResult> onSuccess,
                                       FailureCallback onFailure) {
    Forward(&GameBackend::GetFriendsList, request, std::move(onSuccess), std::move(onFailure));
}

void FaultyGameBackend::LinkFacebookAccount(const LinkFacebookAccountRequest& request,
                                            SuccessCallback<EmptyResult> onSuccess,
                                            FailureCallback onFailure) {
    Forward(&GameBackend::LinkFacebookAccount, request, std::move(onSuccess), std::move(onFailure));
}

void FaultyGameBackend::LinkAndroidDeviceID(const LinkAndroidDeviceIDRequest& request,
                                            SuccessCallback<EmptyResult> onSuccess,
                                            FailureCallback onFailure) {
    Forward(&GameBackend::LinkAndroidDeviceID, request, std::move(onSuccess), std::move(onFailure));
}

void FaultyGameBackend::UnlinkAndroidDeviceID(const UnlinkAndroidDeviceIDRequest& request,
                                              SuccessCallback<EmptyResult> onSuccess,
                                              FailureCallback onFailure) {
    Forward(&GameBackend::UnlinkAndroidDeviceID, request, std::move(onSuccess), std::move(onFailure));
}

// This and the two calls below have no failure callback through which a fault could be reported,
// so they go straight to the wrapped backend.
bool FaultyGameBackend::IsClientLoggedIn() const { return inner_->IsClientLoggedIn(); }

std::string FaultyGameBackend::LoggedInPlayFabId() const { return inner_->LoggedInPlayFabId(); }

void FaultyGameBackend::ForgetAllCredentials() { inner_->ForgetAllCredentials(); }

}  // namespace platform
