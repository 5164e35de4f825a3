#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace platform::social {

// The signed-in user's grant: the token other services accept as proof of the user, whose it is, until
// when it holds and what it may read.
struct AccessToken {
    std::string tokenString;
    std::string userId;
    std::chrono::system_clock::time_point expirationTime;
    std::vector<std::string> permissions;
};

// What every reply of the social provider carries. A reply is valid when `error` is empty and it was not
// cancelled; `dictionary` holds the reply's values (a JSON object, empty when there are none).
struct SocialResult {
    std::string error;
    bool cancelled = false;
    nlohmann::json dictionary = nlohmann::json::object();
};

// A sign-in reply: on success the token is set and `dictionary` holds "user_id" and "access_token".
struct LoginResult : SocialResult {
    std::optional<AccessToken> accessToken;
};

// A Graph reply. A path answered with a picture ("/{id}/picture?...") carries the encoded image in
// `picture`; every other reply (also the picture's address with "&redirect=false") is in `dictionary`.
struct GraphResult : SocialResult {
    std::vector<std::uint8_t> picture;
};

struct ShareResult : SocialResult {
    std::string postId;
};

// What the share-link dialog offers to post.
struct ShareLinkContent {
    std::string contentUrl;
    std::string contentTitle;
    std::string contentDescription;
    std::string photoUrl;
};

}  // namespace platform::social
