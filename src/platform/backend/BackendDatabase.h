#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/backend/BackendTypes.h"
#include "platform/common/SqliteConnection.h"
#include "platform/common/SqliteStatement.h"

namespace platform::backend {

// The backend's accounts in one SQLite file: players, the devices and Facebook accounts that sign in
// to them, display names, avatar addresses and 32-bit statistics. Synchronous; calls throw SqliteError.
// Knows nothing of sessions or argument rules: BackendServer checks those before it calls in. Writes
// that read first (sign-in with creation, links) hold the write lock throughout, so two processes
// signing in the same new device make one account.
class BackendDatabase {
public:
    struct Player {
        std::int64_t key = 0;
        std::string playFabId;
        std::string displayName;
        std::string avatarUrl;
        std::int64_t createdMs = 0;
    };
    struct SignIn {
        Player player;
        bool created = false;
    };
    struct BoardRow {
        Player player;
        std::int32_t value = 0;
        int position = 0;
    };
    enum class Link { Linked, ClaimedByOther, PlayerHasAnother };
    struct ImportedPlayer {
        std::string displayName;
        std::string avatarUrl;
        std::string deviceId;
        std::vector<StatisticUpdate> statistics;
    };

    explicit BackendDatabase(const std::filesystem::path& file,
                             std::chrono::milliseconds busyTimeout = std::chrono::milliseconds(5000));

    // The player the credential signs in to; with `create`, a new player when none has it yet.
    std::optional<SignIn> SignInByDevice(const std::string& deviceId, bool create);
    std::optional<SignIn> SignInByFacebook(const std::string& facebookId, bool create);

    std::optional<Player> FindPlayer(const std::string& playFabId);
    std::optional<Player> PlayerByKey(std::int64_t key);
    std::vector<Player> Players(std::int64_t limit);
    std::vector<std::string> DevicesOf(std::int64_t player);
    std::optional<std::string> FacebookOf(std::int64_t player);
    std::map<std::string, std::int32_t> StatisticsOf(std::int64_t player);

    void SetDisplayName(std::int64_t player, const std::string& name);
    void SetAvatarUrl(std::int64_t player, const std::string& url);
    void UpdateStatistics(std::int64_t player, const std::vector<StatisticUpdate>& updates);

    Link LinkDevice(std::int64_t player, const std::string& deviceId, bool force);
    // False when the device was not linked to this player.
    bool UnlinkDevice(std::int64_t player, const std::string& deviceId);
    Link LinkFacebook(std::int64_t player, const std::string& facebookId, bool force);
    std::vector<std::int64_t> PlayersOfFacebook(const std::vector<std::string>& facebookIds);

    // Highest value first; equal values in the order the players were created.
    std::vector<BoardRow> Leaderboard(const std::string& statistic, int start, int count);
    // The player's 0-based position on the board, or nothing when the player has no such value.
    std::optional<int> PositionOf(std::int64_t player, const std::string& statistic);
    // The same rows as Leaderboard(statistic, start, count) with start = max(0, position - (count - 1) / 2),
    // found from the player's own place; empty when the player has no such value.
    std::vector<BoardRow> LeaderboardAround(std::int64_t player, const std::string& statistic, int count);
    // The board among the given players only, positions counted within them.
    std::vector<BoardRow> LeaderboardAmong(const std::string& statistic,
                                           const std::vector<std::int64_t>& players, int start, int count);

    // Adds `count` players made by `make` in one transaction, for operators and benchmarks.
    void ImportPlayers(std::int64_t count, const std::function<ImportedPlayer(std::int64_t index)>& make);

private:
    std::optional<SignIn> SignInByLink(const char* table, const char* column, const std::string& linkedId,
                                       bool create);
    Player CreatePlayer(std::int64_t nowMs);
    Player CreatePlayer(SqliteStatement& insert, std::int64_t nowMs);
    void CreateBoardCounts();

    SqliteConnection connection_;
    std::mt19937_64 random_;
};

}  // namespace platform::backend
