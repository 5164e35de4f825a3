#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/MainThreadQueue.h"
#include "platform/accounts/AccountDatabase.h"
#include "platform/accounts/AccountServer.h"
#include "platform/accounts/AccountService.h"
#include "platform/common/ServiceWorker.h"

namespace platform::accounts {

// The account service kept on this machine: a client holding the current user and its tokens, in front
// of an AccountServer on `<data>/accounts.sqlite`. Requests run on the worker thread and answer through
// the main-thread queue. The device's refresh token is kept in the file, so the current user survives
// a restart; its ID token does not, and the first call after a start fetches a new one. A damaged file is
// set aside and a fresh one made; when none can be opened at all the reason is logged and every call
// fails as StoreUnusable.
class EmbeddedAccountService : public AccountService {
public:
    static constexpr const char* kFileName = "accounts.sqlite";
    // An ID token with less than this left is renewed before it is used.
    static constexpr std::chrono::minutes kRefreshMargin{5};

    // An absent clock is the system clock; an absent token check is AccountServer::TokenIsUser.
    struct Options {
        std::filesystem::path dataDir;
        AccountServer::Clock clock;
        AccountServer::SocialTokenCheck socialTokenCheck;
    };

    EmbeddedAccountService(engine::MainThreadQueue& queue, Options options);
    ~EmbeddedAccountService() override;

    void SignInAnonymously(SuccessCallback<SignInResult> onSuccess, FailureCallback onFailure) override;
    std::optional<AccountUser> CurrentUser() const override;
    void UpdateUserProfile(const UserProfile& profile, SuccessCallback<AccountUser> onSuccess,
                           FailureCallback onFailure) override;
    void LinkWithCredential(const Credential& credential, SuccessCallback<AccountUser> onSuccess,
                            FailureCallback onFailure) override;
    void GetIdToken(bool forceRefresh, SuccessCallback<IdToken> onSuccess,
                    FailureCallback onFailure) override;
    void LookUp(const std::string& idToken, SuccessCallback<AccountUser> onSuccess,
                FailureCallback onFailure) override;
    void SignOut() override;

private:
    // Touched on the main thread only; shared with pending completions, which may outlive this.
    // `generation` changes with every sign-in and sign-out, so a reply meant for an earlier user never
    // lands on a later one; a sign-in still under way when the device signs out is void.
    struct Session {
        std::optional<AccountUser> user;
        IdToken idToken;
        std::string refreshToken;
        std::uint64_t generation = 0;
        std::uint64_t signOuts = 0;
    };
    // A reply made for the current user, with the ID token renewed on the way if it was.
    template <class T>
    struct UserReply {
        T value;
        std::optional<AccountServer::Grant> renewed;
    };
    template <class T>
    using UserOperation = std::function<Outcome<T>(const IdToken& idToken)>;

    template <class T>
    void AsUser(bool forceRefresh, UserOperation<T> operation, SuccessCallback<T> onSuccess,
                FailureCallback onFailure);
    std::optional<ServiceError> Unopened() const;

    AccountServer::Clock clock_;
    std::unique_ptr<AccountDatabase> database_;
    std::unique_ptr<AccountServer> server_;
    std::string openError_;
    std::shared_ptr<Session> session_ = std::make_shared<Session>();
    // Declared last: destroyed first, so queued jobs finish while the server still exists.
    ServiceWorker worker_;
};

}  // namespace platform::accounts
