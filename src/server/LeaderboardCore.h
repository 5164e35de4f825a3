#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/BackendCore.h"
#include "server/Database.h"

namespace server {

// Statistics and the boards made of them. Every board is read from the index on (statistic, value
// descending, player): the top of a board is a range scan, a player's place is a count of the index
// entries ahead of the player's own, and the rows around a player are seeks from that entry both ways.
class LeaderboardCore {
public:
    static constexpr int kMaxRows = 100;

    struct Row {
        BackendCore::Player player;
        std::int32_t value = 0;
        int position = 0;
    };
    struct Update {
        std::string name;
        std::int32_t value = 0;
    };

    explicit LeaderboardCore(Database& database) : database_(database) {}

    // Each value replaces the player's last value of that statistic.
    void UpdateStatistics(std::int64_t player, const std::vector<Update>& updates);

    std::vector<Row> Board(const std::string& statistic, int start, int count);
    // The rows of Board(statistic, max(0, place - (count - 1) / 2), count); none when the player has no
    // value.
    std::vector<Row> Around(std::int64_t player, const std::string& statistic, int count);
    // The board among these players only, places counted among them.
    std::vector<Row> Among(const std::string& statistic, const std::vector<std::int64_t>& players, int start,
                           int count);

    // Throws InvalidParams for a missing statistic or a start or count out of range.
    static void CheckRequest(const std::string& statistic, int start, int count);

private:
    Database& database_;
};

}  // namespace server
