#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/social/GraphError.h"
#include "platform/social/SocialDatabase.h"
#include "platform/social/SocialPictures.h"
#include "platform/social/SocialTypes.h"

namespace platform::social {

// The embedded social network's side: signs a name in (making its account and picture when new), hands
// out access tokens of 256 random bits that hold for an hour, checks the token of every Graph request
// and share, and answers them from a SocialDatabase. Refusals come in the network's shape (GraphError).
// Synchronous and used by one thread at a time.
class SocialServer {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static constexpr std::chrono::hours kTokenLifetime{1};
    static constexpr int kLongestName = 50;
    // The permissions a sign-in may ask for; "public_profile" is granted with every sign-in.
    static constexpr std::array<std::string_view, 3> kKnownPermissions = {"public_profile", "email",
                                                                          "user_friends"};

    SocialServer(SocialDatabase& database, SocialPictures pictures, Clock clock);

    // A name is stored with its outer spaces trimmed.
    static std::string StoredName(const std::string& name);
    // Why the name cannot be an account's name, if it cannot.
    static std::optional<std::string> NameProblem(const std::string& name);
    // Why the permissions cannot be asked for, if they cannot.
    static std::optional<std::string> CheckPermissions(const std::vector<std::string>& permissions);
    static std::optional<GraphError> CheckShare(const ShareLinkContent& content);

    LoginResult SignIn(const std::string& name, const std::vector<std::string>& permissions);
    GraphResult Graph(const std::string& accessToken, const std::string& path);
    ShareResult Share(const std::string& accessToken, const ShareLinkContent& content);
    // The token stops working at once.
    void Revoke(const std::string& accessToken);

    // The user a token belongs to while it holds at `now`, or why it does not.
    static std::variant<SocialDatabase::Token, GraphError> CheckToken(
        SocialDatabase& database, const std::string& accessToken, std::chrono::system_clock::time_point now);

private:
    GraphResult User(const SocialDatabase::Account& account, const std::vector<std::string>& fields);
    GraphResult Picture(const SocialDatabase::Account& account, int width, int height, bool redirect);
    std::int64_t NowMs() const;

    SocialDatabase& database_;
    SocialPictures pictures_;
    Clock clock_;
};

}  // namespace platform::social
