#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/HttpClient.h"
#include "platform/accounts/AccountService.h"
#include "platform/network/AccountWire.h"
#include "platform/network/DeviceAccountFile.h"
#include "platform/network/HttpCaller.h"

namespace platform::accounts {

// The account service over its REST interface: `accounts:signUp` (anonymous), `accounts:lookup`,
// `accounts:update`, `accounts:signInWithIdp` (linking a social identity to the signed-in account) and
// the token service's refresh. The current user and its refresh token are kept in the data folder
// (DeviceAccountFile), so the device stays signed in across starts; the ID token lives in memory and is
// renewed when it has less than kRefreshMargin left. Sign-ins asked for while one is under way share
// its answer, and so do refreshes, so the device never makes two accounts or two refreshes at once.
// Tokens are secrets: none is ever logged.
class NetworkAccountService : public AccountService {
public:
    static constexpr std::chrono::minutes kRefreshMargin{5};
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    struct Options {
        // The service's base: a server that answers the service's paths under itself
        // (`{base}/identitytoolkit.googleapis.com/v1/...`, `{base}/securetoken.googleapis.com/v1/token`), or
        // the cloud service's own address.
        std::string accountsUrl;
        // The project's web API key sent as `key=`; empty sends none.
        std::string apiKey;
        std::filesystem::path dataDir;
        // An absent clock is the system clock.
        Clock clock;
        network::RetryPolicy retry;
    };

    NetworkAccountService(engine::MainThreadQueue& queue, std::shared_ptr<engine::HttpClient> http,
                          Options options);
    ~NetworkAccountService() override;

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

    // The ID token as another client of this device needs it (the document database), usable for as
    // long as that client lives: once this service is gone it answers NotAuthenticated. A token held
    // (or the lack of a user) is answered at once, inside the call, so the client's request goes out in
    // the same frame; a refresh answers when its reply arrives.
    std::function<void(bool, SuccessCallback<IdToken>, FailureCallback)> TokenSource();
    // Expires when this service is destroyed.
    std::weak_ptr<const bool> Lifetime() const { return alive_; }

private:
    using JsonOutcome = std::function<void(Outcome<nlohmann::json>)>;
    struct Waiters {
        std::vector<std::pair<SuccessCallback<SignInResult>, FailureCallback>> signIns;
        std::vector<std::pair<SuccessCallback<IdToken>, FailureCallback>> tokens;
    };

    std::string AccountsAddress(const std::string& verb) const;
    std::string TokenAddress() const;
    void PostJson(const std::string& url, const nlohmann::json& body, network::Repeat repeat,
                  JsonOutcome onDone);
    void PostForm(const std::string& url, std::string body, network::Repeat repeat, JsonOutcome onDone);
    template <class T>
    void Later(std::function<void(const T&)> callback, T value);
    void FailLater(FailureCallback onFailure, ServiceError error);

    // GetIdToken, answering a token held (or the lack of a user) at once when `answerHeldNow`, for the
    // steps of a call that are already under way.
    void Token(bool forceRefresh, SuccessCallback<IdToken> onSuccess, FailureCallback onFailure,
               bool answerHeldNow);
    void SignUp();
    void SignInDone(Outcome<SignInResult> outcome);
    void Refresh();
    void RefreshDone(Outcome<IdToken> outcome);
    // Adopts tokens a reply handed out for the current user.
    void Adopt(const network::accountwire::Grant& grant);
    void Keep(AccountUser user);
    void Persist();

    engine::MainThreadQueue& queue_;
    Options options_;
    DeviceAccountFile file_;
    std::optional<AccountUser> user_;
    IdToken idToken_;
    std::string refreshToken_;
    // Changes with every sign-in and sign-out, so a reply meant for an earlier user never lands on a
    // later one.
    std::uint64_t generation_ = 0;
    // A sign-in under way when the device signs out is void.
    std::uint64_t signOuts_ = 0;
    bool signingIn_ = false;
    bool refreshing_ = false;
    Waiters waiters_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    network::HttpCaller caller_;
};

}  // namespace platform::accounts
