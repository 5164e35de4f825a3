#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/social/GraphError.h"

namespace platform::social {

// A Graph GET path taken apart: a user node ("/me", "/{id}", with "?fields=...") or a user's picture
// ("/{id}/picture?type=square&height=H&width=W", with "&redirect=false" for its address instead).
struct GraphRequest {
    enum class Kind { User, Picture };
    Kind kind = Kind::User;
    // "me" or a user id.
    std::string node;
    // The fields asked of a user node; "id" and "name" when none were named.
    std::vector<std::string> fields;
    int width = 0;
    int height = 0;
    // False: answer with the picture's address, not the picture.
    bool redirect = true;

    // Parsed, or why the path is not one this network answers.
    static std::variant<GraphRequest, GraphError> Parse(const std::string& path);
};

}  // namespace platform::social
