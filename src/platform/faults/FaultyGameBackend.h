/*
 * Declares a game backend that wraps another and offers the same interface, so it can take the
 * other's place wherever a GameBackend is expected. The overrides with callbacks are routed
 * through two private templates, one for ordinary calls and one for logins, both fed with pointers
 * to GameBackend methods. The remaining overrides speak to the wrapped backend directly and expose
 * its session state, which is why the login path must clear a session whose reply was lost.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/backend/GameBackend.h"
#include "platform/faults/FaultInjector.h"

namespace platform {

// Any game backend with the faults of an injector around every call. A sign-in whose reply is lost
// leaves the client signed out: it never saw the session the service made.
class FaultyGameBackend : public backend::GameBackend {
public:
    // Neither pointer may be null, since the methods dereference both without a check. The
    // injector can be shared with other wrappers; the backend belongs to this one alone.
    FaultyGameBackend(std::unique_ptr<backend::GameBackend> inner, std::shared_ptr<FaultInjector> faults);

    void LoginWithAndroidDeviceID(const backend::LoginWithAndroidDeviceIDRequest& request,
                                  SuccessCallback<backend::LoginResult> onSuccess,
                                  FailureCallback onFailure) override;
    void LoginWithFacebook(const backend::LoginWithFacebookRequest& request,
                           SuccessCallback<backend::LoginResult> onSuccess,
                           FailureCallback onFailure) override;
    void GetPlayerProfile(const backend::GetPlayerProfileRequest& request,
                          SuccessCallback<backend::GetPlayerProfileResult> onSuccess,
                          FailureCallback onFailure) override;
    void GetAccountInfo(const backend::GetAccountInfoRequest& request,
                        SuccessCallback<backend::GetAccountInfoResult> onSuccess,
                        FailureCallback onFailure) override;
    void UpdateUserTitleDisplayName(const backend::UpdateUserTitleDisplayNameRequest& request,
                                    SuccessCallback<backend::UpdateUserTitleDisplayNameResult> onSuccess,
                                    FailureCallback onFailure) override;
    void UpdateAvatarUrl(const backend::UpdateAvatarUrlRequest& request,
                         SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) override;
    void UpdatePlayerStatistics(const backend::UpdatePlayerStatisticsRequest& request,
                                SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) override;
    void GetLeaderboard(const backend::GetLeaderboardRequest& request,
                        SuccessCallback<backend::GetLeaderboardResult> onSuccess,
                        FailureCallback onFailure) override;
    void GetLeaderboardAroundPlayer(const backend::GetLeaderboardAroundPlayerRequest& request,
                                    SuccessCallback<backend::GetLeaderboardResult> onSuccess,
                                    FailureCallback onFailure) override;
    void GetFriendLeaderboard(const backend::GetFriendLeaderboardRequest& request,
                              SuccessCallback<backend::GetLeaderboardResult> onSuccess,
                              FailureCallback onFailure) override;
    void GetFriendsList(const backend::GetFriendsListRequest& request,
                        SuccessCallback<backend::GetFriendsListResult> onSuccess,
                        FailureCallback onFailure) override;
    void LinkFacebookAccount(const backend::LinkFacebookAccountRequest& request,
                             SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) override;
    void LinkAndroidDeviceID(const backend::LinkAndroidDeviceIDRequest& request,
                             SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) override;
    void UnlinkAndroidDeviceID(const backend::UnlinkAndroidDeviceIDRequest& request,
                               SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) override;

    // Answers from the wrapped backend's own state, so a session cleared after a lost login is
    // gone here as well.
    bool IsClientLoggedIn() const override;
    std::string LoggedInPlayFabId() const override;
    void ForgetAllCredentials() override;

private:
    // Pointer to a GameBackend method of the common shape: a request by const reference, then the
    // two callbacks. A method of another shape, such as IsClientLoggedIn, cannot be passed this
    // way.
    template <class T, class Request>
    using Operation = void (backend::GameBackend::*)(const Request&, SuccessCallback<T>, FailureCallback);

    // A new backend method of that shape with no effect on the session needs only a one-line
    // override that calls this.
    template <class T, class Request>
    void Forward(Operation<T, Request> operation, const Request& request, SuccessCallback<T> onSuccess,
                 FailureCallback onFailure);
    // The result type is fixed to LoginResult, so passing an ordinary method does not compile. A
    // new way to sign in belongs here and not in Forward, or a lost reply would leave the client
    // holding its session.
    template <class Request>
    void SignIn(Operation<backend::LoginResult, Request> operation, const Request& request,
                SuccessCallback<backend::LoginResult> onSuccess, FailureCallback onFailure);

    // Sign-in clean-up steps hold a plain pointer to this backend, so it has to outlive them.
    std::unique_ptr<backend::GameBackend> inner_;
    // Declared last: gone first, so answers still on their way pass straight through.
    std::shared_ptr<FaultInjector> faults_;
};

}  // namespace platform
