#pragma once

#include <string>

#include "platform/social/SocialTypes.h"

namespace platform::social {

// A refusal in the network's own shape: the reply's error text is the message, and its dictionary holds
// {"error":{message, type, code, error_subcode?, fbtrace_id}}, so a caller that logs the dictionary
// shows what a cloud reply would.
struct GraphError {
    // Codes callers tell apart: 190 the token is not valid (expired, revoked, unknown), 100 a bad
    // parameter, 803 an unknown id, 2500 a path this network does not answer or no token.
    static constexpr int kInvalidToken = 190;
    static constexpr int kInvalidParameter = 100;
    static constexpr int kUnknownAlias = 803;
    static constexpr int kUnknownPath = 2500;
    // With kInvalidToken: the token expired, or the user signed out.
    static constexpr int kSubcodeExpired = 463;
    static constexpr int kSubcodeLoggedOut = 467;

    int code = kInvalidParameter;
    std::string message;
    int subcode = 0;
    std::string type = "OAuthException";

    // Writes the refusal into `result`.
    template <class Result>
    Result Into(Result result) const {
        Fill(result);
        return result;
    }

private:
    void Fill(SocialResult& result) const;
};

}  // namespace platform::social
