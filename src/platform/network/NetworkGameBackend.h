#pragma once

#include <memory>
#include <string>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/HttpClient.h"
#include "platform/backend/GameBackend.h"
#include "platform/network/HttpCaller.h"

namespace platform::backend {

// The game backend over its Client API: `POST {backendUrl}/Client/{Method}` with a JSON body, the
// session ticket of the last sign-in in `X-Authorization`, success or failure read from the reply's
// body. Reads and calls that set a value are tried again after a transient failure; sign-ins and links
// are not, since a lost reply may hide work done. A call made without a session fails NotAuthenticated
// without being sent. The ticket is a secret: it is never logged.
class NetworkGameBackend : public GameBackend {
public:
    struct Options {
        std::string backendUrl;
        network::RetryPolicy retry;
        // Told the session ticket of each sign-in, once its reply has arrived.
        std::function<void(const std::string& sessionTicket)> onSignedIn;
    };

    NetworkGameBackend(engine::MainThreadQueue& queue, std::shared_ptr<engine::HttpClient> http,
                       Options options);
    ~NetworkGameBackend() override;

    void LoginWithAndroidDeviceID(const LoginWithAndroidDeviceIDRequest& request,
                                  SuccessCallback<LoginResult> onSuccess, FailureCallback onFailure) override;
    void LoginWithFacebook(const LoginWithFacebookRequest& request, SuccessCallback<LoginResult> onSuccess,
                           FailureCallback onFailure) override;
    void GetPlayerProfile(const GetPlayerProfileRequest& request,
                          SuccessCallback<GetPlayerProfileResult> onSuccess,
                          FailureCallback onFailure) override;
    void GetAccountInfo(const GetAccountInfoRequest& request, SuccessCallback<GetAccountInfoResult> onSuccess,
                        FailureCallback onFailure) override;
    void UpdateUserTitleDisplayName(const UpdateUserTitleDisplayNameRequest& request,
                                    SuccessCallback<UpdateUserTitleDisplayNameResult> onSuccess,
                                    FailureCallback onFailure) override;
    void UpdateAvatarUrl(const UpdateAvatarUrlRequest& request, SuccessCallback<EmptyResult> onSuccess,
                         FailureCallback onFailure) override;
    void UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                                SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) override;
    void GetLeaderboard(const GetLeaderboardRequest& request, SuccessCallback<GetLeaderboardResult> onSuccess,
                        FailureCallback onFailure) override;
    void GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                    SuccessCallback<GetLeaderboardResult> onSuccess,
                                    FailureCallback onFailure) override;
    void GetFriendLeaderboard(const GetFriendLeaderboardRequest& request,
                              SuccessCallback<GetLeaderboardResult> onSuccess,
                              FailureCallback onFailure) override;
    void GetFriendsList(const GetFriendsListRequest& request, SuccessCallback<GetFriendsListResult> onSuccess,
                        FailureCallback onFailure) override;
    void LinkFacebookAccount(const LinkFacebookAccountRequest& request,
                             SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) override;
    void LinkAndroidDeviceID(const LinkAndroidDeviceIDRequest& request,
                             SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) override;
    void UnlinkAndroidDeviceID(const UnlinkAndroidDeviceIDRequest& request,
                               SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) override;

    bool IsClientLoggedIn() const override;
    std::string LoggedInPlayFabId() const override;
    void ForgetAllCredentials() override;

private:
    struct Session {
        std::string ticket;
        std::string playFabId;
    };

    template <class T, class Request>
    void Call(const char* method, const Request& request, network::Repeat repeat,
              SuccessCallback<T> onSuccess, FailureCallback onFailure);
    template <class Request>
    void SignIn(const char* method, const Request& request, SuccessCallback<LoginResult> onSuccess,
                FailureCallback onFailure);
    // Sends `body` to the method and hands its outcome to `onOutcome`.
    template <class T>
    void Post(const char* method, const std::string& ticket, const std::string& body, network::Repeat repeat,
              std::function<void(Outcome<T>)> onOutcome);
    // A failure answered through the queue, never inside the call.
    void FailLater(FailureCallback onFailure, ServiceError error);

    engine::MainThreadQueue& queue_;
    const std::string base_;
    const std::function<void(const std::string&)> onSignedIn_;
    Session session_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    network::HttpCaller caller_;
};

}  // namespace platform::backend
