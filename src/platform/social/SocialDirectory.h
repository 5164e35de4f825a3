#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/social/SocialDatabase.h"
#include "platform/social/SocialServer.h"

namespace platform::social {

// What the other embedded services ask the embedded social network, as a cloud service asks the real
// one: whose access token this is while it holds, and who a user's friends are. Reads `social.sqlite`
// in `dataDir` through a connection of its own, opened at the first question; safe to ask from any
// thread. A file that cannot be read accepts no token and knows no friends, with the reason logged.
class SocialDirectory {
public:
    // An absent clock is the system clock.
    SocialDirectory(std::filesystem::path dataDir, SocialServer::Clock clock = nullptr);

    std::optional<std::string> UserOfToken(const std::string& accessToken);
    std::vector<std::string> FriendsOf(const std::string& userId);

private:
    // Opens the file when it is not open yet; false when it cannot be.
    bool Open();

    std::filesystem::path dataDir_;
    SocialServer::Clock clock_;
    std::mutex mutex_;
    std::unique_ptr<SocialDatabase> database_;
};

}  // namespace platform::social
