/*
 * Builds a directory that answers from the token text alone, without asking any network.
 */
#include "platform/backend/FacebookDirectory.h"

namespace platform::backend {

FacebookDirectory FacebookDirectory::TokenIsUser() {
    return FacebookDirectory{
        [](const std::string& token) -> std::optional<std::string> {
            // An empty token names nobody, so it counts as invalid.
            if (token.empty()) return std::nullopt;
            return token;
        },
        [](const std::string&) { return std::vector<std::string>(); },
    };
}

}  // namespace platform::backend
