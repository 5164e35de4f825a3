#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/MainThreadQueue.h"
#include "platform/backend/BackendServer.h"
#include "platform/backend/GameBackend.h"
#include "platform/common/ServiceWorker.h"

namespace platform::backend {

// The game backend kept on this machine: a client holding its session, in front of a BackendServer on
// `<data>/backend.sqlite`. Requests run on the worker thread and answer through the main-thread queue.
// The session ticket is taken when a call is made, so a call made before a sign-in's reply arrived is
// refused as a real client would refuse it. A damaged account file is set aside and a fresh one made;
// when none can be opened at all the reason is logged and every call fails as StoreUnusable.
class EmbeddedGameBackend : public GameBackend {
public:
    struct Options {
        std::filesystem::path dataDir;
        std::string titleId;
        FacebookDirectory facebook = FacebookDirectory::TokenIsUser();
    };

    EmbeddedGameBackend(engine::MainThreadQueue& queue, Options options);
    ~EmbeddedGameBackend() override;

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
    // Touched on the main thread only; shared with pending sign-in completions, which may outlive this.
    struct Session {
        std::string ticket;
        std::string playFabId;
    };

    template <class T, class Request>
    using Operation = Outcome<T> (BackendServer::*)(const std::string&, const Request&);
    template <class Request>
    using SignInOperation = Outcome<LoginResult> (BackendServer::*)(const Request&);

    template <class T, class Request>
    void Call(Operation<T, Request> operation, const Request& request, SuccessCallback<T> onSuccess,
              FailureCallback onFailure);
    template <class Request>
    void SignIn(SignInOperation<Request> operation, const Request& request,
                SuccessCallback<LoginResult> onSuccess, FailureCallback onFailure);

    std::unique_ptr<BackendServer> server_;
    std::string openError_;
    std::shared_ptr<Session> session_ = std::make_shared<Session>();
    // Declared last: destroyed first, so queued jobs finish while the server still exists.
    ServiceWorker worker_;
};

}  // namespace platform::backend
