/*
 * Stores players, their device and Facebook links and their statistics in one SQLite file, and
 * ranks players by a statistic. The constructor creates the schema, and each method then prepares
 * its own statements on the shared connection. Changes that take several statements run in one
 * transaction and count only once Commit is reached. The board queries share one order, highest
 * value first and then lowest player key, and PositionOf and LeaderboardAround depend on it
 * matching. Triggers on the statistics table keep the counts that PositionOf adds up, so writes to
 * statistics must go through statements that fire them.
 */
#include "platform/backend/BackendDatabase.h"

#include <algorithm>
#include <cstdio>

#include "platform/common/SqliteStatement.h"

namespace platform::backend {
namespace {

// ReadPlayer reads these columns by offset, so the order here and there must change together.
// Queries that use the list must name the players table `p`.
constexpr const char* kPlayerColumns = "p.key, p.playfab_id, p.display_name, p.avatar_url, p.created_ms";
constexpr const char* kUpsertStatistic =
    "INSERT INTO statistics (player, name, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (player, name) DO UPDATE SET value = excluded.value";
// OR IGNORE turns an id that is already taken into a statement without a row instead of an error.
// CreatePlayer tells by the returned key whether the insert took place.
constexpr const char* kInsertPlayer =
    "INSERT OR IGNORE INTO players (playfab_id, created_ms) VALUES (?1, ?2) RETURNING key";

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// `first` is the column where the player's key stands: 0 in plain player queries, 1 in board
// queries, which put the value in front.
BackendDatabase::Player ReadPlayer(const SqliteStatement& row, int first) {
    return BackendDatabase::Player{row.Integer(first), row.Text(first + 1), row.Text(first + 2),
                                   row.Text(first + 3), row.Integer(first + 4)};
}

std::string NewPlayFabId(std::mt19937_64& random) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(random()));
    return text;
}

std::mt19937_64 SeedFromDevice() {
    std::random_device device;
    // The generator starts from device entropy because a fixed seed would draw the ids of the
    // previous run again, and they would clash with the unique column.
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937_64(seed);
}

}  // namespace

BackendDatabase::BackendDatabase(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout)
    : connection_(file, busyTimeout), random_(SeedFromDevice()) {
    // Tables, indexes, counts and triggers are made in one transaction, so a failure halfway does
    // not leave statistics without the triggers that count them. The IF NOT EXISTS clauses let an
    // existing file pass through unchanged.
    ImmediateTransaction schema(connection_);
    connection_.Execute(
        "CREATE TABLE IF NOT EXISTS players ("
        " key INTEGER PRIMARY KEY, playfab_id TEXT NOT NULL UNIQUE,"
        " display_name TEXT NOT NULL DEFAULT '', avatar_url TEXT NOT NULL DEFAULT '',"
        " created_ms INTEGER NOT NULL)");
    // The primary key gives a device one player at most, but a player may have several devices.
    connection_.Execute(
        "CREATE TABLE IF NOT EXISTS device_links ("
        " device_id TEXT PRIMARY KEY, player INTEGER NOT NULL REFERENCES players(key)) WITHOUT ROWID");
    // DevicesOf searches by player, which the primary key on the device id cannot serve.
    connection_.Execute("CREATE INDEX IF NOT EXISTS device_links_player ON device_links(player)");
    // Unlike devices, this link is one to one: the key limits the Facebook id and UNIQUE limits
    // the player. LinkFacebook has to clear both sides before it inserts.
    connection_.Execute(
        "CREATE TABLE IF NOT EXISTS facebook_links ("
        " facebook_id TEXT PRIMARY KEY, player INTEGER NOT NULL UNIQUE REFERENCES players(key)) WITHOUT "
        "ROWID");
    connection_.Execute(
        "CREATE TABLE IF NOT EXISTS statistics ("
        " player INTEGER NOT NULL REFERENCES players(key), name TEXT NOT NULL, value INTEGER NOT NULL,"
        " PRIMARY KEY (player, name)) WITHOUT ROWID");
    // Serves every board query: one statistic, highest value first, ties by creation order.
    connection_.Execute(
        "CREATE INDEX IF NOT EXISTS statistics_board ON statistics(name, value DESC, player)");
    // This comes after the statistics table is made, because it counts that table's rows and
    // attaches triggers to it.
    CreateBoardCounts();
    schema.Commit();
}

BackendDatabase::Player BackendDatabase::CreatePlayer(SqliteStatement& insert, std::int64_t nowMs) {
    // A repeated id is as good as impossible with 64 random bits; if it happens, draw again.
    for (;;) {
        const std::string id = NewPlayFabId(random_);
        // The statement may have run before, in an earlier round or for an earlier player of
        // ImportPlayers, so it is reset before new values are bound.
        insert.Reset();
        insert.Bind(1, id).Bind(2, nowMs);
        if (insert.Step()) {
            // The key is read while the statement stands on its returned row; it could not be read
            // once the statement has moved on.
            Player player{insert.Integer(0), id, "", "", nowMs};
            insert.Run();
            return player;
        }
    }
}

BackendDatabase::Player BackendDatabase::CreatePlayer(std::int64_t nowMs) {
    SqliteStatement insert(connection_, kInsertPlayer);
    return CreatePlayer(insert, nowMs);
}

// `table` and `column` name one of our own link tables (never outside input); the id is bound.
std::optional<BackendDatabase::SignIn> BackendDatabase::SignInByLink(const char* table, const char* column,
                                                                     const std::string& linkedId,
                                                                     bool create) {
    // The search and the creation belong to one transaction. Otherwise another connection could
    // link the same id between them, and the insert of the link would fail after a player had been
    // made for it.
    ImmediateTransaction transaction(connection_);
    SqliteStatement find(connection_, std::string("SELECT ") + kPlayerColumns + " FROM " + table +
                                          " l JOIN players p ON p.key = l.player WHERE l." + column +
                                          " = ?1");
    find.Bind(1, linkedId);
    // The flag in SignIn tells whether this call made the player: false here, true at the end.
    // Both early returns leave before Commit, having written nothing.
    if (find.Step()) return SignIn{ReadPlayer(find, 0), false};
    if (!create) return std::nullopt;
    Player player = CreatePlayer(NowMs());
    SqliteStatement link(connection_,
                         std::string("INSERT INTO ") + table + " (" + column + ", player) VALUES (?1, ?2)");
    link.Bind(1, linkedId).Bind(2, player.key);
    link.Run();
    transaction.Commit();
    return SignIn{player, true};
}

std::optional<BackendDatabase::SignIn> BackendDatabase::SignInByDevice(const std::string& deviceId,
                                                                       bool create) {
    return SignInByLink("device_links", "device_id", deviceId, create);
}

std::optional<BackendDatabase::SignIn> BackendDatabase::SignInByFacebook(const std::string& facebookId,
                                                                         bool create) {
    return SignInByLink("facebook_links", "facebook_id", facebookId, create);
}

std::optional<BackendDatabase::Player> BackendDatabase::FindPlayer(const std::string& playFabId) {
    SqliteStatement find(connection_,
                         std::string("SELECT ") + kPlayerColumns + " FROM players p WHERE p.playfab_id = ?1");
    find.Bind(1, playFabId);
    if (!find.Step()) return std::nullopt;
    return ReadPlayer(find, 0);
}

std::optional<BackendDatabase::Player> BackendDatabase::PlayerByKey(std::int64_t key) {
    SqliteStatement find(connection_,
                         std::string("SELECT ") + kPlayerColumns + " FROM players p WHERE p.key = ?1");
    find.Bind(1, key);
    if (!find.Step()) return std::nullopt;
    return ReadPlayer(find, 0);
}

std::vector<BackendDatabase::Player> BackendDatabase::Players(std::int64_t limit) {
    SqliteStatement list(connection_,
                         std::string("SELECT ") + kPlayerColumns + " FROM players p ORDER BY p.key LIMIT ?1");
    // SQLite takes a negative limit to mean no limit, so -1 lists all players.
    list.Bind(1, limit);
    std::vector<Player> players;
    while (list.Step()) players.push_back(ReadPlayer(list, 0));
    return players;
}

std::vector<std::string> BackendDatabase::DevicesOf(std::int64_t player) {
    SqliteStatement list(connection_,
                         "SELECT device_id FROM device_links WHERE player = ?1 ORDER BY device_id");
    list.Bind(1, player);
    std::vector<std::string> devices;
    while (list.Step()) devices.push_back(list.Text(0));
    return devices;
}

std::optional<std::string> BackendDatabase::FacebookOf(std::int64_t player) {
    SqliteStatement find(connection_, "SELECT facebook_id FROM facebook_links WHERE player = ?1");
    find.Bind(1, player);
    if (!find.Step()) return std::nullopt;
    return find.Text(0);
}

std::map<std::string, std::int32_t> BackendDatabase::StatisticsOf(std::int64_t player) {
    SqliteStatement list(connection_, "SELECT name, value FROM statistics WHERE player = ?1");
    list.Bind(1, player);
    // A player without statistics and a key that belongs to nobody both give an empty map.
    std::map<std::string, std::int32_t> statistics;
    while (list.Step()) statistics[list.Text(0)] = static_cast<std::int32_t>(list.Integer(1));
    return statistics;
}

void BackendDatabase::SetDisplayName(std::int64_t player, const std::string& name) {
    // A key that matches no player changes no row, and the caller is not told.
    SqliteStatement update(connection_, "UPDATE players SET display_name = ?2 WHERE key = ?1");
    update.Bind(1, player).Bind(2, name);
    update.Run();
}

void BackendDatabase::SetAvatarUrl(std::int64_t player, const std::string& url) {
    SqliteStatement update(connection_, "UPDATE players SET avatar_url = ?2 WHERE key = ?1");
    update.Bind(1, player).Bind(2, url);
    update.Run();
}

void BackendDatabase::UpdateStatistics(std::int64_t player, const std::vector<StatisticUpdate>& updates) {
    // The updates take effect together or not at all. When a name occurs twice in the list, the
    // later value stays.
    ImmediateTransaction transaction(connection_);
    SqliteStatement upsert(connection_, kUpsertStatistic);
    for (const auto& update : updates) {
        upsert.Reset();
        upsert.Bind(1, player).Bind(2, update.StatisticName).Bind(3, std::int64_t{update.Value});
        upsert.Run();
    }
    transaction.Commit();
}

BackendDatabase::Link BackendDatabase::LinkDevice(std::int64_t player, const std::string& deviceId,
                                                  bool force) {
    ImmediateTransaction transaction(connection_);
    SqliteStatement owner(connection_, "SELECT player FROM device_links WHERE device_id = ?1");
    owner.Bind(1, deviceId);
    // A device that is free or already this player's goes on to the insert. One that belongs to
    // another player is moved only with `force`.
    if (owner.Step() && owner.Integer(0) != player && !force) return Link::ClaimedByOther;
    // The device id is the primary key, so the replace removes the old owner's row and adds the
    // new one. The player's other devices keep their links.
    SqliteStatement link(connection_,
                         "INSERT OR REPLACE INTO device_links (device_id, player) VALUES (?1, ?2)");
    link.Bind(1, deviceId).Bind(2, player);
    link.Run();
    transaction.Commit();
    return Link::Linked;
}

bool BackendDatabase::UnlinkDevice(std::int64_t player, const std::string& deviceId) {
    // Matching the player as well keeps a caller from removing a device that is linked to somebody
    // else; that case returns false, like an unknown device.
    SqliteStatement erase(connection_, "DELETE FROM device_links WHERE device_id = ?1 AND player = ?2");
    erase.Bind(1, deviceId).Bind(2, player);
    erase.Run();
    // SQLite reports the changes of the connection's latest write, so this must be read before
    // another statement writes.
    return sqlite3_changes(connection_.Handle()) > 0;
}

BackendDatabase::Link BackendDatabase::LinkFacebook(std::int64_t player, const std::string& facebookId,
                                                    bool force) {
    ImmediateTransaction transaction(connection_);
    SqliteStatement owner(connection_, "SELECT player FROM facebook_links WHERE facebook_id = ?1");
    owner.Bind(1, facebookId);
    if (owner.Step()) {
        // The wanted link is already there, so nothing is written and no commit is needed.
        if (owner.Integer(0) == player) return Link::Linked;
        if (!force) return Link::ClaimedByOther;
    }
    SqliteStatement mine(connection_, "SELECT facebook_id FROM facebook_links WHERE player = ?1");
    mine.Bind(1, player);
    // The Facebook id is free or forced at this point, but the player may still hold a different
    // one, and only `force` gives that up.
    if (mine.Step() && !force) return Link::PlayerHasAnother;
    // A forced link may have to clear two rows. If F1 belongs to player 7 and player 9 holds F2,
    // linking F1 to player 9 deletes both rows and then inserts F1 for player 9, which leaves
    // player 7 without a link. Without the delete, the insert would break one of the unique
    // columns.
    SqliteStatement release(connection_, "DELETE FROM facebook_links WHERE facebook_id = ?1 OR player = ?2");
    release.Bind(1, facebookId).Bind(2, player);
    release.Run();
    SqliteStatement link(connection_, "INSERT INTO facebook_links (facebook_id, player) VALUES (?1, ?2)");
    link.Bind(1, facebookId).Bind(2, player);
    link.Run();
    transaction.Commit();
    return Link::Linked;
}

std::vector<std::int64_t> BackendDatabase::PlayersOfFacebook(const std::vector<std::string>& facebookIds) {
    SqliteStatement find(connection_, "SELECT player FROM facebook_links WHERE facebook_id = ?1");
    std::vector<std::int64_t> players;
    for (const auto& id : facebookIds) {
        find.Reset();
        find.Bind(1, id);
        // Ids without a link are skipped, so the result can be shorter than the input and does not
        // line up with it by index. A repeated id gives its player again.
        if (find.Step()) players.push_back(find.Integer(0));
    }
    return players;
}

std::vector<BackendDatabase::BoardRow> BackendDatabase::Leaderboard(const std::string& statistic, int start,
                                                                    int count) {
    // The player key breaks ties, which makes the order total: pages fetched with different
    // offsets from unchanged data neither repeat nor lose a row.
    SqliteStatement board(connection_,
                          std::string("SELECT s.value, ") + kPlayerColumns +
                              " FROM statistics s JOIN players p ON p.key = s.player"
                              " WHERE s.name = ?1 ORDER BY s.value DESC, s.player LIMIT ?2 OFFSET ?3");
    board.Bind(1, statistic).Bind(2, std::int64_t{count}).Bind(3, std::int64_t{start});
    std::vector<BoardRow> rows;
    // Positions count from 0, so a page with `start` 10 numbers its first row 10. Equal values
    // still get different positions.
    int position = start;
    while (board.Step()) {
        rows.push_back(
            BoardRow{ReadPlayer(board, 1), static_cast<std::int32_t>(board.Integer(0)), position++});
    }
    return rows;
}

// Players ahead: all of every higher value, from the counts, then those of the same value made before.
std::optional<int> BackendDatabase::PositionOf(std::int64_t player, const std::string& statistic) {
    SqliteStatement own(connection_, "SELECT value FROM statistics WHERE player = ?1 AND name = ?2");
    own.Bind(1, player).Bind(2, statistic);
    if (!own.Step()) return std::nullopt;
    const std::int64_t value = own.Integer(0);
    // With 50 for player 1 and 40 for players 2 and 5, player 5 gets 1 from the counts and 1 from
    // the tie with player 2, so position 2. The sum over no rows is NULL in SQL, and COALESCE
    // makes it 0 for the highest value.
    SqliteStatement ahead(connection_,
                          "SELECT (SELECT COALESCE(SUM(players), 0) FROM statistic_counts"
                          " WHERE name = ?1 AND value > ?2) + (SELECT COUNT(*) FROM statistics"
                          " WHERE name = ?1 AND value = ?2 AND player < ?3)");
    ahead.Bind(1, statistic).Bind(2, value).Bind(3, player);
    // This select has no FROM of its own, so it gives exactly one row.
    ahead.Step();
    return static_cast<int>(ahead.Integer(0));
}

// Seeks from the player's own place in the board's index both ways instead of skipping every row above
// it: the rows just ahead come from a backward walk (equal values made earlier, then higher values), the
// rest from a forward one (the player and equal values made later, then lower values).
std::vector<BackendDatabase::BoardRow> BackendDatabase::LeaderboardAround(std::int64_t player,
                                                                          const std::string& statistic,
                                                                          int count) {
    const std::optional<int> position = PositionOf(player, statistic);
    if (!position || count <= 0) return {};
    SqliteStatement own(connection_, "SELECT value FROM statistics WHERE player = ?1 AND name = ?2");
    own.Bind(1, player).Bind(2, statistic);
    own.Step();
    const std::int64_t value = own.Integer(0);
    // The player stands in the middle, or just before it when `count` is even: position 20 with a
    // count of 10 starts at 16 and ends at 25. Near the top the window starts at 0 instead, and
    // near the bottom it is not moved up, so it can return fewer rows than asked for.
    const int start = std::max(0, *position - (count - 1) / 2);
    const std::string select = std::string("SELECT s.value, ") + kPlayerColumns +
                               " FROM statistics s JOIN players p ON p.key = s.player WHERE s.name = ?1 AND ";
    std::vector<BoardRow> rows;
    auto take = [&](const std::string& where, std::size_t wanted) {
        // `wanted` is the size `rows` should reach, not the number to add, so a second call
        // fetches only what the first left open.
        if (rows.size() >= wanted) return;
        SqliteStatement board(connection_, select + where);
        // All four parameters are bound for each condition. Those that leave out ?3 still accept
        // it, because SQLite counts parameters up to the highest number used.
        board.Bind(1, statistic).Bind(2, value).Bind(3, player).Bind(4, std::int64_t(wanted - rows.size()));
        while (board.Step())
            rows.push_back(BoardRow{ReadPlayer(board, 1), static_cast<std::int32_t>(board.Integer(0)), 0});
    };
    const auto ahead = static_cast<std::size_t>(*position - start);
    // Both walks go upwards from the player, nearest row first, so the limit cuts off the farthest
    // rows. Ties made earlier stand closer than higher values and must come first.
    take("s.value = ?2 AND s.player < ?3 ORDER BY s.player DESC LIMIT ?4", ahead);
    take("s.value > ?2 ORDER BY s.value, s.player DESC LIMIT ?4", ahead);
    // The rows ahead were gathered from the player upwards; turning them round puts them in board
    // order before the rest is appended.
    std::reverse(rows.begin(), rows.end());
    const auto wanted = static_cast<std::size_t>(count);
    // The `>=` brings in the player's own row, which the walk ahead left out.
    take("s.value = ?2 AND s.player >= ?3 ORDER BY s.player LIMIT ?4", wanted);
    take("s.value < ?2 ORDER BY s.value DESC, s.player LIMIT ?4", wanted);
    // Positions can be given only now that the order is settled; the rows carried 0 until here.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].position = start + static_cast<int>(i);
    return rows;
}

std::vector<BackendDatabase::BoardRow> BackendDatabase::LeaderboardAmong(
    const std::string& statistic, const std::vector<std::int64_t>& players, int start, int count) {
    // A table to join takes a list of any length without a bound parameter for each player. It
    // belongs to the connection and stays after the call, so it is emptied before each use.
    connection_.Execute("CREATE TEMP TABLE IF NOT EXISTS board_members (player INTEGER PRIMARY KEY)");
    connection_.Execute("DELETE FROM temp.board_members");
    // A player listed twice is added once and so appears once on the board.
    SqliteStatement add(connection_, "INSERT OR IGNORE INTO temp.board_members (player) VALUES (?1)");
    for (std::int64_t player : players) {
        add.Reset();
        add.Bind(1, player);
        add.Run();
    }
    SqliteStatement board(connection_,
                          std::string("SELECT s.value, ") + kPlayerColumns +
                              " FROM statistics s JOIN temp.board_members m ON m.player = s.player"
                              " JOIN players p ON p.key = s.player WHERE s.name = ?1"
                              " ORDER BY s.value DESC, s.player LIMIT ?2 OFFSET ?3");
    board.Bind(1, statistic).Bind(2, std::int64_t{count}).Bind(3, std::int64_t{start});
    std::vector<BoardRow> rows;
    // The position is the place among the given players, not on the whole board.
    int position = start;
    while (board.Step()) {
        rows.push_back(
            BoardRow{ReadPlayer(board, 1), static_cast<std::int32_t>(board.Integer(0)), position++});
    }
    return rows;
}

void BackendDatabase::ImportPlayers(std::int64_t count,
                                    const std::function<ImportedPlayer(std::int64_t)>& make) {
    // One transaction covers the whole import, which spares a commit for each player and keeps a
    // partial import out of the file if `make` throws. The statements are prepared once and reset
    // for each row.
    ImmediateTransaction transaction(connection_);
    const std::int64_t nowMs = NowMs();
    SqliteStatement name(connection_, "UPDATE players SET display_name = ?2, avatar_url = ?3 WHERE key = ?1");
    SqliteStatement device(connection_,
                           "INSERT OR REPLACE INTO device_links (device_id, player) VALUES (?1, ?2)");
    // An upsert, not a replace: a replace deletes without firing the board counts' triggers.
    SqliteStatement statistic(connection_, kUpsertStatistic);
    SqliteStatement insert(connection_, kInsertPlayer);
    for (std::int64_t index = 0; index < count; ++index) {
        const ImportedPlayer imported = make(index);
        const Player player = CreatePlayer(insert, nowMs);
        name.Reset();
        name.Bind(1, player.key).Bind(2, imported.displayName).Bind(3, imported.avatarUrl);
        name.Run();
        // An empty id means the player has no device. Linking it anyway would let each such player
        // take the same row from the one before. A real id that is already linked moves to the
        // imported player.
        if (!imported.deviceId.empty()) {
            device.Reset();
            device.Bind(1, imported.deviceId).Bind(2, player.key);
            device.Run();
        }
        for (const auto& update : imported.statistics) {
            statistic.Reset();
            statistic.Bind(1, player.key).Bind(2, update.StatisticName).Bind(3, std::int64_t{update.Value});
            statistic.Run();
        }
    }
    transaction.Commit();
}

// How many players hold each value of each statistic, kept by triggers on every write to the statistics,
// so a player's place is a sum over the values above it instead of a count of every player ahead. A file
// made before the counts existed has them filled once, when the table is made.
void BackendDatabase::CreateBoardCounts() {
    SqliteStatement exists(connection_,
                           "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'statistic_counts'");
    // This has to be asked before the table is created, since afterwards the answer would be yes
    // in either case.
    const bool existed = exists.Step();
    connection_.Execute(
        "CREATE TABLE IF NOT EXISTS statistic_counts ("
        " name TEXT NOT NULL, value INTEGER NOT NULL, players INTEGER NOT NULL,"
        " PRIMARY KEY (name, value)) WITHOUT ROWID");
    // Only a new table is filled. Filling an existing one would insert pairs of name and value
    // that it already holds and fail on the primary key.
    if (!existed) {
        connection_.Execute(
            "INSERT INTO statistic_counts (name, value, players)"
            " SELECT name, value, COUNT(*) FROM statistics GROUP BY name, value");
    }
    // The first player to reach a value creates its row with a count of 1, and later ones add to
    // it. Each text ends its statements with semicolons, so the update trigger can join the two.
    constexpr const char* kCountNew =
        "INSERT INTO statistic_counts (name, value, players) VALUES (new.name, new.value, 1)"
        " ON CONFLICT (name, value) DO UPDATE SET players = players + 1;";
    // A row is removed when its last player leaves the value, so the table does not grow with
    // values that nobody holds.
    constexpr const char* kUncountOld =
        "UPDATE statistic_counts SET players = players - 1 WHERE name = old.name AND value = old.value;"
        "DELETE FROM statistic_counts WHERE name = old.name AND value = old.value AND players = 0;";
    connection_.Execute(std::string("CREATE TRIGGER IF NOT EXISTS statistic_counts_insert AFTER INSERT ON "
                                    "statistics BEGIN ") +
                        kCountNew + " END");
    connection_.Execute(std::string("CREATE TRIGGER IF NOT EXISTS statistic_counts_delete AFTER DELETE ON "
                                    "statistics BEGIN ") +
                        kUncountOld + " END");
    // Going from 40 to 50 takes one player off the count for 40 and adds one to the count for 50.
    // The WHEN clause skips an upsert that writes the value already there, which would change the
    // same count down and up again. `IS NOT` compares like `<>` but also gives a plain answer for
    // NULL.
    connection_.Execute(std::string("CREATE TRIGGER IF NOT EXISTS statistic_counts_update AFTER UPDATE OF "
                                    "name, value ON statistics WHEN old.name IS NOT new.name OR old.value "
                                    "IS NOT new.value BEGIN ") +
                        kUncountOld + kCountNew + " END");
}

}  // namespace platform::backend
