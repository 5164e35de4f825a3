#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace admin {

// Exit statuses of pillarhop-admin: 1 when the data could not be read or written (or the document
// asked for does not exist), 2 when the command line itself is wrong.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadArguments = 2;

// The operator's view of the embedded services of one data folder. Each command prints one JSON value
// on `out` and explains failures on `err`; it returns the exit status.
class AdminTool {
public:
    AdminTool(std::filesystem::path dataDir, std::ostream& out, std::ostream& err);

    int DocGet(const std::string& collection, const std::string& id);
    int DocList(const std::string& collection);
    // Refuses (status 2) a player document field of another type than the game keeps it in, unless
    // `force`.
    int DocSet(const std::string& collection, const std::string& id, const std::string& json, bool merge,
               bool force);
    int DocDelete(const std::string& collection, const std::string& id);
    int BackendPlayers(std::int64_t limit);
    int BackendLeaderboard(const std::string& statistic, int top);
    // Makes `count` made-up players with pictures, statistics and documents (PlayerSeeder).
    int BackendSeedPlayers(int count, std::uint64_t seed);
    // The social network's accounts with their friends and shares; never a token, not even its digest.
    int SocialAccounts();
    // Makes two accounts (each named by id or name) friends; status 2 when either is unknown or they are
    // one account.
    int SocialBefriend(const std::string& a, const std::string& b);

private:
    template <class Body>
    int Guarded(Body&& body);

    std::filesystem::path dataDir_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace admin
