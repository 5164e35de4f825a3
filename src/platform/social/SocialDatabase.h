#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/SqliteConnection.h"
#include "platform/social/SocialTypes.h"

namespace platform::social {

// The embedded social network in one SQLite file, readable and writable by its owner only: accounts
// (an id and a name), who is friends with whom, the access tokens that are out (their SHA-256 digests
// only, so the file signs nobody in) and the links shared. Synchronous; calls throw SqliteError. Several
// connections may share the file (the provider's, and the other services' token checks).
class SocialDatabase {
public:
    static constexpr const char* kFileName = "social.sqlite";

    struct Account {
        std::string id;
        std::string name;
        std::int64_t createdMs = 0;
        std::vector<std::string> friends;
    };
    struct Token {
        std::string accountId;
        std::int64_t expiresMs = 0;
        std::vector<std::string> permissions;
    };

    explicit SocialDatabase(const std::filesystem::path& file,
                            std::chrono::milliseconds busyTimeout = std::chrono::milliseconds(5000));

    // The account named `name`, made (with a fresh id) when there is none.
    Account AccountNamed(const std::string& name, std::int64_t nowMs);
    std::optional<Account> ById(const std::string& id);
    std::optional<Account> ByName(const std::string& name);
    // Every account, oldest first, with its friends.
    std::vector<Account> All();

    // Makes the two accounts friends (both ways); false when either does not exist or they are one.
    bool Befriend(const std::string& a, const std::string& b);
    std::vector<std::string> FriendsOf(const std::string& id);

    // Keeps a token's digest until it expires; tokens already expired at `nowMs` are dropped on the way.
    void AddToken(const std::string& digest, const Token& token, std::int64_t nowMs);
    std::optional<Token> TokenOf(const std::string& digest);
    void RemoveToken(const std::string& digest);

    // Records a shared link and returns the post's id.
    std::string AddPost(const std::string& accountId, const ShareLinkContent& content, std::int64_t nowMs);
    std::int64_t PostCount(const std::string& accountId);

private:
    SqliteConnection connection_;
};

}  // namespace platform::social
