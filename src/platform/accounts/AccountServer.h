#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/accounts/AccountDatabase.h"
#include "platform/accounts/AccountTypes.h"
#include "platform/accounts/IdTokens.h"
#include "platform/common/Outcome.h"

namespace platform::accounts {

// The account service's side, run on this machine: it hands out ID and refresh tokens, checks the ID
// token of every call made for a user, and answers from an AccountDatabase. Failures carry the wire's
// reason first ("TOKEN_EXPIRED : ..."). Synchronous and used by one thread at a time (the client's
// worker).
class AccountServer {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // The social provider's user id an access token belongs to, or nothing for a token it does not
    // accept. A cloud service asks the provider; on this machine the app hands the answer in.
    using SocialTokenCheck = std::function<std::optional<std::string>(const std::string& accessToken)>;

    // The tokens of a sign-in or a refresh.
    struct Grant {
        std::string idToken;
        std::chrono::system_clock::time_point expiresAt;
        std::string refreshToken;
    };
    struct Session {
        AccountUser user;
        Grant grant;
    };

    AccountServer(AccountDatabase& database, Clock clock, SocialTokenCheck socialTokenCheck);

    // With no social network on this machine a token stands for its own user, as it does for the
    // embedded game backend, so both services agree on who a token is.
    static SocialTokenCheck TokenIsUser();

    Outcome<Session> SignUp();
    Outcome<Session> Refresh(const std::string& refreshToken);
    Outcome<AccountUser> LookUp(const std::string& idToken);
    Outcome<AccountUser> Update(const std::string& idToken, const UserProfile& profile);
    Outcome<AccountUser> Link(const std::string& idToken, const Credential& credential);

private:
    Outcome<AccountDatabase::Account> Caller(const std::string& idToken);
    Session Open(const AccountDatabase::Account& account, std::string refreshToken);

    AccountDatabase& database_;
    Clock clock_;
    SocialTokenCheck socialTokenCheck_;
    IdTokens idTokens_;
};

}  // namespace platform::accounts
