/*
 * Stores player statistics and reads ranked pages of them. Every board uses one order, higher
 * values first and equal values by lower player key, and positions count from 0. The queries share
 * kSelect and add their own conditions, order and limits. Board and Among let the database skip to
 * the start, while Around finds the player's place first and gathers rows outwards from it. A
 * change to the order must be made in all of them, or places and rows stop matching.
 */
#include "server/LeaderboardCore.h"

#include <algorithm>

#include "server/BackendErrors.h"

namespace server {
namespace errors = backend_errors;
namespace {

// The value is column 0 and the player's columns follow, which is why ReadRow reads the player
// from column 1. Parameter $1 is the statistic, so added conditions number theirs from $2.
const std::string kSelect = std::string("SELECT s.value, ") + BackendCore::kPlayerColumns +
                            " FROM statistics s JOIN players p ON p.key = s.player WHERE s.name = $1";

LeaderboardCore::Row ReadRow(const pqxx::row& row, int position) {
    return LeaderboardCore::Row{BackendCore::ReadPlayer(row, 1), row[0].as<std::int32_t>(), position};
}

}  // namespace

void LeaderboardCore::CheckRequest(const std::string& statistic, int start, int count) {
    if (statistic.empty()) throw errors::InvalidParams("StatisticName", "StatisticName is required");
    if (start < 0) throw errors::InvalidParams("StartPosition", "StartPosition must not be negative");
    // A count of 0 is valid and asks for an empty page.
    if (count < 0 || count > kMaxRows) {
        throw errors::InvalidParams("MaxResultsCount",
                                    "MaxResultsCount must be from 0 to " + std::to_string(kMaxRows));
    }
}

void LeaderboardCore::UpdateStatistics(std::int64_t player, const std::vector<Update>& updates) {
    if (updates.empty())
        throw errors::InvalidParams("Statistics", "Statistics must name at least one statistic");
    // All names are checked before the transaction opens, so a bad entry stops the whole batch
    // with nothing written.
    for (const Update& update : updates) {
        if (update.name.empty()) throw errors::InvalidParams("StatisticName", "StatisticName is required");
    }
    database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        // The rows go in one by one within one transaction. If a name appears twice, the later
        // value wins.
        for (const Update& update : updates) {
            tx.exec_params(
                "INSERT INTO statistics (player, name, value) VALUES ($1, $2, $3)"
                " ON CONFLICT (player, name) DO UPDATE SET value = excluded.value",
                player, update.name, update.value);
        }
    });
}

std::vector<LeaderboardCore::Row> LeaderboardCore::Board(const std::string& statistic, int start, int count) {
    CheckRequest(statistic, start, count);
    return database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        std::vector<Row> rows;
        int position = start;
        // The player key breaks ties, so the order is total and neighbouring pages neither repeat
        // nor skip a row while the data stays unchanged.
        for (const auto& row : tx.exec_params(kSelect + " ORDER BY s.value DESC, s.player LIMIT $2 OFFSET $3",
                                              statistic, count, start)) {
            rows.push_back(ReadRow(row, position++));
        }
        return rows;
    });
}

// One snapshot (REPEATABLE READ would do; SERIALIZABLE costs no more for a read): the place and the
// rows around it agree even while other players post scores.
std::vector<LeaderboardCore::Row> LeaderboardCore::Around(std::int64_t player, const std::string& statistic,
                                                          int count) {
    CheckRequest(statistic, 0, count);
    if (count == 0) return {};
    return database_.Serializable([&](pqxx::transaction_base& tx) {
        std::vector<Row> rows;
        const pqxx::result own =
            tx.exec_params("SELECT value FROM statistics WHERE player = $1 AND name = $2", player, statistic);
        if (own.empty()) return rows;
        const std::int32_t value = own[0][0].as<std::int32_t>();
        // Counts the rows strictly ahead in board order, which is the player's position from 0.
        // With values 90, 70, 70 the second 70 has place 2.
        const int place = tx.exec_params(
                                "SELECT count(*) FROM statistics WHERE name = $1"
                                " AND (value > $2 OR (value = $2 AND player < $3))",
                                statistic, value, player)[0][0]
                              .as<int>();
        // With place 7 and count 5 the window starts at 5, so two rows come before the player.
        // With place 1 it is cut to 0 and the spare room goes to the rows after.
        const int start = std::max(0, place - (count - 1) / 2);
        const auto add = [&](const pqxx::result& found) {
            // Position 0 is a placeholder; the real places are set once all rows are in order.
            for (const auto& row : found) rows.push_back(ReadRow(row, 0));
        };
        const auto missing = [&](int wanted) { return wanted - static_cast<int>(rows.size()); };
        const int ahead = place - start;
        // The rows ahead are read nearest first, so LIMIT keeps those next to the player: first
        // ties with a lower key, then higher values upwards. Both sorts are the board order
        // backwards.
        if (ahead > 0) {
            add(tx.exec_params(
                kSelect + " AND s.value = $2 AND s.player < $3 ORDER BY s.player DESC LIMIT $4", statistic,
                value, player, ahead));
        }
        if (missing(ahead) > 0) {
            add(tx.exec_params(kSelect + " AND s.value > $2 ORDER BY s.value, s.player DESC LIMIT $3",
                               statistic, value, missing(ahead)));
        }
        // Only the rows ahead are in the list now, so this puts them in board order before the
        // player and later rows are appended.
        std::reverse(rows.begin(), rows.end());
        // The >= takes in the player's own row as the first one. At most (count - 1) / 2 rows came
        // before it, so there is always room for it.
        add(tx.exec_params(kSelect + " AND s.value = $2 AND s.player >= $3 ORDER BY s.player LIMIT $4",
                           statistic, value, player, missing(count)));
        if (missing(count) > 0) {
            add(tx.exec_params(kSelect + " AND s.value < $2 ORDER BY s.value DESC, s.player LIMIT $3",
                               statistic, value, missing(count)));
        }
        // The rows are now consecutive on the board from start, so the index gives each place.
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i].position = start + static_cast<int>(i);
        return rows;
    });
}

std::vector<LeaderboardCore::Row> LeaderboardCore::Among(const std::string& statistic,
                                                         const std::vector<std::int64_t>& players, int start,
                                                         int count) {
    CheckRequest(statistic, start, count);
    // Builds a PostgreSQL array literal, such as {3,7}. An empty list gives {}, which matches no
    // player and so returns no rows.
    std::string members = "{";
    for (std::size_t i = 0; i < players.size(); ++i) members += (i ? "," : "") + std::to_string(players[i]);
    members += "}";
    return database_.ReadCommitted([&](pqxx::transaction_base& tx) {
        std::vector<Row> rows;
        int position = start;
        for (const auto& row : tx.exec_params(kSelect + " AND s.player = ANY($2::bigint[])"
                                                        " ORDER BY s.value DESC, s.player LIMIT $3 OFFSET $4",
                                              statistic, members, count, start)) {
            // The offset and the place both count only the listed players, so the best of them has
            // position 0 whatever their place on the full board.
            rows.push_back(ReadRow(row, position++));
        }
        return rows;
    });
}

}  // namespace server
