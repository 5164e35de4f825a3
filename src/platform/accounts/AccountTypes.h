#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::accounts {

// One social identity tied to an account: the provider ("facebook.com") and the user's id there.
struct ProviderUserInfo {
    std::string providerId;
    std::string rawId;
};

// An account as the account service describes it. `uid` is the account's id (the wire's localId), the
// same for every token the account is given.
struct AccountUser {
    std::string uid;
    std::string displayName;
    std::string photoUrl;
    std::vector<ProviderUserInfo> providers;
    bool isAnonymous = true;
};

struct SignInResult {
    AccountUser user;
    bool isNewUser = false;
};

// A profile change: an absent field keeps its value, an empty one clears it.
struct UserProfile {
    std::optional<std::string> displayName;
    std::optional<std::string> photoUrl;
};

// Proof of a social identity to link to an account: the social provider's access token.
struct Credential {
    std::string providerId;
    std::string accessToken;
};

inline constexpr const char* kFacebookProviderId = "facebook.com";

inline Credential FacebookCredential(std::string accessToken) {
    return Credential{kFacebookProviderId, std::move(accessToken)};
}

// The bearer token other services check to know which account calls them. It stops working at
// `expiresAt`; ask for a fresh one before then.
struct IdToken {
    std::string token;
    std::chrono::system_clock::time_point expiresAt;
};

}  // namespace platform::accounts
