/*
 * Wraps each backend request in a job for the worker thread, where BackendServer does the work,
 * and lets the worker post the reply to the main thread. The two logins go through SignIn, whose
 * completion stores the new ticket and player id in the shared session; the other requests go
 * through Call, which sends the ticket held at that moment. The constructor settles server_ or
 * openError_ once, and from then on the jobs only read those members.
 */
#include "platform/backend/EmbeddedGameBackend.h"

#include "engine/core/Log.h"
#include "platform/common/OpenOrSetAside.h"

namespace platform::backend {

// The worker thread already runs while this body opens the store, but it only waits: no job can be
// submitted until the constructor returns, so server_ and openError_ are settled before the first
// job reads them.
EmbeddedGameBackend::EmbeddedGameBackend(engine::MainThreadQueue& queue, Options options) : worker_(queue) {
    try {
        std::filesystem::create_directories(options.dataDir);
        // Built once and kept const, because OpenOrSetAside may run the lambda a second time after
        // setting a damaged file aside, and that try needs the same options intact.
        const BackendServer::Options serverOptions{options.dataDir, options.titleId,
                                                   std::move(options.facebook)};
        server_ = OpenOrSetAside(options.dataDir / BackendServer::kFileName, "game backend",
                                 [&serverOptions] { return std::make_unique<BackendServer>(serverOptions); });
    } catch (const std::exception& error) {
        // The failure is kept instead of thrown, so the object can still be used: server_ stays
        // null and this text becomes the message of every later failure.
        openError_ = std::string("game backend unavailable: ") + error.what();
        engine::LogError(openError_);
    }
}

// Blocks until the queued jobs have run, since destroying worker_ joins its thread. Their replies
// may be delivered after this object is gone, so the completions built here hold no pointer to it.
EmbeddedGameBackend::~EmbeddedGameBackend() = default;

// The ticket is copied into the job on the calling thread, so the worker never reads session_,
// which has no lock. A job queued under ticket A still sends A even if a login stores B before it
// runs.
template <class T, class Request>
void EmbeddedGameBackend::Call(Operation<T, Request> operation, const Request& request,
                               SuccessCallback<T> onSuccess, FailureCallback onFailure) {
    // Operation and request are captured by value because the caller's request may be gone by the
    // time the job runs.
    worker_.Submit<T>(
        [this, operation, request, ticket = session_->ticket]() -> Outcome<T> {
            // Tested inside the job, not before submitting, so this failure also arrives later
            // through the queue and never from within the caller's own call.
            if (!server_) return ServiceError::Make(ErrorCode::StoreUnusable, openError_);
            return (server_.get()->*operation)(ticket, request);
        },
        std::move(onSuccess), std::move(onFailure));
}

// Takes no ticket, as a login is what produces one. A failed login only runs onFailure and leaves
// the session held before it unchanged.
template <class Request>
void EmbeddedGameBackend::SignIn(SignInOperation<Request> operation, const Request& request,
                                 SuccessCallback<LoginResult> onSuccess, FailureCallback onFailure) {
    worker_.Submit<LoginResult>(
        [this, operation, request]() -> Outcome<LoginResult> {
            if (!server_) return ServiceError::Make(ErrorCode::StoreUnusable, openError_);
            return (server_.get()->*operation)(request);
        },
        [session = session_, onSuccess = std::move(onSuccess)](const LoginResult& result) {
            // The session is filled before the caller's callback runs, so requests made from that
            // callback already carry the new ticket.
            session->ticket = result.SessionTicket;
            session->playFabId = result.PlayFabId;
            // The wrapper around this callback is never empty, so the worker's own check for an
            // absent callback does not cover it.
            if (onSuccess) onSuccess(result);
        },
        std::move(onFailure));
}

void EmbeddedGameBackend::LoginWithAndroidDeviceID(const LoginWithAndroidDeviceIDRequest& request,
                                                   SuccessCallback<LoginResult> onSuccess,
                                                   FailureCallback onFailure) {
    SignIn(&BackendServer::LoginWithAndroidDeviceID, request, std::move(onSuccess), std::move(onFailure));
}

void EmbeddedGameBackend::LoginWithFacebook(const LoginWithFacebookRequest& request,
                                            SuccessCallback<LoginResult> onSuccess,
                                            FailureCallback onFailure) {
    SignIn(&BackendServer::LoginWithFacebook, request, std::move(onSuccess), std::move(onFailure));
}

void EmbeddedGameBackend::GetPlayerProfile(const GetPlayerProfileRequest& request,
                                           SuccessCallback<GetPlayerProfileResult> onSuccess,
                                           FailureCallback onFailure) {
    // T and Request are deduced from the member pointer and must agree with the callback and the
    // request, so a mismatched BackendServer signature fails to compile.
    Call(&BackendServer::GetPlayerProfile, request, std::move(onSuccess), std::move(onFailure));
}

void EmbeddedGameBackend::GetAccountInfo(const GetAccountInfoRequest& request,
                                         SuccessCallback<GetAccountInfoResult> onSuccess,
                                         FailureCallback onFailure) {
    Call(&BackendServer::GetAccountInfo, request, std::move(onSuccess), std::move(onFailure));
}

void EmbeddedGameBackend::UpdateUserTitleDisplayName(
    const UpdateUserTitleDisplayNameRequest& request,
    SuccessCallback<UpdateUserTitleDisplayNameResult> onSuccess, FailureCallback onFailure) {
    // The name's length is not checked on this side; a refusal by the server comes back through
    // onFailure.
    Call(&BackendServer::UpdateUserTitleDisplayName, request, std::move(onSuccess), std::move(onFailure));
}

void EmbeddedGameBackend::UpdateAvatarUrl(const UpdateAvatarUrlRequest& request,
                                          SuccessCallback<EmptyResult> onSuccess, FailureCallback onFailure) {
    Call(&BackendServer::UpdateAvatarUrl, request, std::move(onSuccess), std::move(onFailure));
}

void EmbeddedGameBackend::UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                                                 SuccessCallback<EmptyResult> onSuccess,
                                                 FailureCallback onFailure) {
    // Jobs run in submission order, so a leaderboard requested after this update is read after the
    // update has been carried out.
    Call(&BackendServer::UpdatePlayerStatistics, request, std::move(onSuccess), std::move(onFailure));
}

void EmbeddedGameBackend::GetLeaderboard(const GetLeaderboardRequest& request,
                                         SuccessCallback<GetLeaderboardResult> onSuccess,
                                         FailureCallback onFailure) {
    Call(&BackendServer::GetLeaderboard, request, std::move(onSuccess), std::move(onFailure));
}

void EmbeddedGameBackend::GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                                     SuccessCallback<GetLeaderboardResult> onSuccess,
                                                     FailureCallback onFailure) {
    Call(&BackendServer::GetLeaderboardAroundPlayer, request, std::move(onSuccess), std::move(onFailure));
}

void EmbeddedGameBackend::GetFriendLeaderboard(const GetFriendLeaderboardRequest& request,
                                               SuccessCallback<GetLeaderboardResult> onSuccess,
                                               FailureCallback onFailure) {
    Call(&BackendServer::GetFriendLeaderboard, request, std::move(onSuccess), std::move(onFailure));
}

void EmbeddedGameBackend::GetFriendsList(const GetFriendsListRequest& request,
                                         SuccessCallback<GetFriendsListResult> onSuccess,
                                         FailureCallback onFailure) {
    Call(&BackendServer::GetFriendsList, request, std::move(onSuccess), std::move(onFailure));
}

void EmbeddedGameBackend::LinkFacebookAccount(const LinkFacebookAccountRequest& request,
                                              SuccessCallback<EmptyResult> onSuccess,
                                              FailureCallback onFailure) {
    // Goes through Call, not SignIn: the reply is an EmptyResult, so linking leaves the held
    // ticket and player id as they are.
    Call(&BackendServer::LinkFacebookAccount, request, std::move(onSuccess), std::move(onFailure));
}

void EmbeddedGameBackend::LinkAndroidDeviceID(const LinkAndroidDeviceIDRequest& request,
                                              SuccessCallback<EmptyResult> onSuccess,
                                              FailureCallback onFailure) {
    Call(&BackendServer::LinkAndroidDeviceID, request, std::move(onSuccess), std::move(onFailure));
}

void EmbeddedGameBackend::UnlinkAndroidDeviceID(const UnlinkAndroidDeviceIDRequest& request,
                                                SuccessCallback<EmptyResult> onSuccess,
                                                FailureCallback onFailure) {
    Call(&BackendServer::UnlinkAndroidDeviceID, request, std::move(onSuccess), std::move(onFailure));
}

// Turns true when a sign-in's completion runs on the main thread, not when the worker finishes the
// login. The server is not asked whether the ticket is still known.
bool EmbeddedGameBackend::IsClientLoggedIn() const { return !session_->ticket.empty(); }

// Empty until a sign-in has been answered, and again after ForgetAllCredentials.
std::string EmbeddedGameBackend::LoggedInPlayFabId() const { return session_->playFabId; }

// Clears the local copy only: the server is not told, and calls already queued keep the ticket
// they captured.
void EmbeddedGameBackend::ForgetAllCredentials() { *session_ = Session{}; }

}  // namespace platform::backend
