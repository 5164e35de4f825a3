#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::backend {

// What the backend asks the social network: whose access token this is, and who that user's friends
// are. A cloud backend asks Facebook itself; the embedded one is handed these answers by whatever
// provides the Facebook sign-in on this machine.
struct FacebookDirectory {
    // The Facebook user id the token belongs to, or nothing for a token that is not valid.
    std::function<std::optional<std::string>(const std::string& accessToken)> userOfToken;
    std::function<std::vector<std::string>(const std::string& facebookUserId)> friendsOf;

    // With no social network on this machine a token stands for its own user (an embedded sign-in
    // issues one stable token per user) and nobody has friends.
    static FacebookDirectory TokenIsUser();
};

}  // namespace platform::backend
