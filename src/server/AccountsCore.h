#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/Database.h"
#include "server/Jwt.h"

namespace server {

class BackendCore;
class SocialCore;

// The account service's rules: anonymous accounts, their profile, the social identities linked to
// them, ID tokens (RS256 JWTs, an hour by default, checked on every call) and refresh tokens (256
// random bits, stored as SHA-256). Failures are ApiErrors named as the service names them
// (INVALID_ID_TOKEN, TOKEN_EXPIRED, ...).
//
// Two providers are accepted for linking: "facebook.com" with an access token of the server's own
// social accounts, and "playfab.com" with a session ticket of the game backend. The second ties the
// account to the backend player, which is what lets its ID token write that player's documents.
class AccountsCore {
public:
    static constexpr const char* kFacebook = "facebook.com";
    static constexpr const char* kBackend = "playfab.com";

    struct Provider {
        std::string providerId;
        std::string rawId;
    };
    struct User {
        std::string uid;
        std::optional<std::string> displayName;
        std::optional<std::string> photoUrl;
        std::vector<Provider> providers;
        std::int64_t createdUs = 0;
    };
    struct Tokens {
        std::string idToken;
        std::string refreshToken;
        int expiresIn = 0;
    };
    struct Session {
        User user;
        Tokens tokens;
        bool isNewUser = false;
    };
    struct Caller {
        std::string uid;
        // The backend player the account is tied to, when it is.
        std::optional<std::string> playFabId;
    };

    AccountsCore(Database& database, const Jwt& jwt, BackendCore& backend, SocialCore& social,
                 std::string projectId, int idTokenSeconds);

    Session SignUp();
    Session Refresh(const std::string& refreshToken);
    User LookUp(const std::string& idToken);
    struct ProfileChange {
        std::optional<std::string> displayName;
        std::optional<std::string> photoUrl;
        bool deleteDisplayName = false;
        bool deletePhotoUrl = false;
    };
    Session Update(const std::string& idToken, const ProfileChange& change);
    // With an ID token: links the identity to that account. Without: signs in the account that holds
    // the identity, made for it when none does.
    Session SignInWithIdp(const std::string& providerId, const std::string& accessToken,
                          const std::optional<std::string>& idToken);

    // Who an ID token belongs to: the check every documents call makes.
    Caller Verify(const std::string& idToken);

private:
    std::string CheckToken(const std::string& idToken);
    User ReadUser(pqxx::transaction_base& tx, const std::string& uid);
    Tokens Issue(pqxx::transaction_base& tx, const User& user, const std::string* refreshToken);
    std::string IdentityOf(const std::string& providerId, const std::string& accessToken);

    Database& database_;
    const Jwt& jwt_;
    BackendCore& backend_;
    SocialCore& social_;
    std::string projectId_;
    int idTokenSeconds_;
};

}  // namespace server
