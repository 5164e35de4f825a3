#pragma once

#include <string>

namespace server {

// The profile pictures of the server's social accounts: a PNG of the asked size in one colour picked
// from the account id, so every account has its own picture and a picture is the same every time.
class PictureMaker {
public:
    static constexpr int kMaxSide = 512;

    // Sides are held to 1..kMaxSide.
    static std::string Png(const std::string& accountId, int width, int height);
};

}  // namespace server
