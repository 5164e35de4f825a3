/*
 * Tests that a player's place and the rows around them agree with the whole leaderboard, which
 * serves as the reference. The fixture opens a database file in a temporary folder on first use
 * and fills it with players; the tests then change the data through BackendDatabase, or behind it
 * through a second SQLite connection, and compare again.
 */
#include "platform/backend/BackendDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/TempDir.h"
#include "platform/common/SqliteConnection.h"

namespace platform::backend {
namespace {

constexpr const char* kBoard = "Trophies";

// Players with values from a narrow range, so most of them share their value with others.
class BackendBoardTest : public ::testing::Test {
protected:
    static constexpr int kPlayers = 120;

    // Opens the file when first asked and again after `database` has been reset, which is how a
    // test reopens it.
    BackendDatabase& Database() {
        if (!database) database = std::make_unique<BackendDatabase>(dir.Path() / "backend.sqlite");
        return *database;
    }
    void Import() {
        // The fixed seed makes the run repeatable. Values run from 0 to 8, so 120 players must
        // share them.
        std::mt19937 random(3);
        Database().ImportPlayers(kPlayers, [&](std::int64_t index) {
            return BackendDatabase::ImportedPlayer{"P" + std::to_string(index),
                                                   "",
                                                   "device-" + std::to_string(index),
                                                   {{kBoard, static_cast<std::int32_t>(random() % 9)}}};
        });
        for (const auto& player : Database().Players(kPlayers)) keys.push_back(player.key);
    }
    // Joins id and position, as in "A@3", so a comparison covers the order of the rows and the
    // places they claim.
    static std::vector<std::string> Ids(const std::vector<BackendDatabase::BoardRow>& rows) {
        std::vector<std::string> ids;
        ids.reserve(rows.size());
        for (const auto& row : rows) ids.push_back(row.player.playFabId + "@" + std::to_string(row.position));
        return ids;
    }
    // Each player's board around them, as the whole board read from its start shows it.
    void ExpectEveryBoardAroundMatchesTheWholeBoard() {
        // The limit of 1000 is well above kPlayers, so this is the entire board.
        const auto whole = Database().Leaderboard(kBoard, 0, 1000);
        for (std::size_t place = 0; place < whole.size(); ++place) {
            const std::int64_t key = whole[place].player.key;
            ASSERT_EQ(Database().PositionOf(key, kBoard), static_cast<int>(place));
            for (int count : {1, 2, 5, 10}) {
                // The player sits in the middle, or just before it for an even count: place 6 with
                // 10 rows starts at 6 - 4 = 2. Near the top the start stops at 0, and the stretch
                // keeps its length.
                const int start = std::max(0, static_cast<int>(place) - (count - 1) / 2);
                ASSERT_EQ(Ids(Database().LeaderboardAround(key, kBoard, count)),
                          Ids(Database().Leaderboard(kBoard, start, count)))
                    << "around place " << place << ", " << count << " rows";
            }
        }
    }

    // Declared before `database` and so destroyed after it, which closes the file before its
    // folder goes.
    testing::TempDir dir;
    std::unique_ptr<BackendDatabase> database;
    std::vector<std::int64_t> keys;
};

TEST_F(BackendBoardTest, TheBoardAroundAnyPlayerIsThatStretchOfTheWholeBoard) {
    Import();
    ExpectEveryBoardAroundMatchesTheWholeBoard();
    // Scores that rise, fall, stay, appear and go keep the counts behind the places right.
    std::mt19937 random(5);
    for (int i = 0; i < 200; ++i) {
        const std::int64_t key = keys[random() % keys.size()];
        Database().UpdateStatistics(key, {{kBoard, static_cast<std::int32_t>(random() % 12) - 2},
                                          {"Other", static_cast<std::int32_t>(random() % 3)}});
    }
    ExpectEveryBoardAroundMatchesTheWholeBoard();
    {
        // These rows vanish without BackendDatabase being told, while it still has the file open,
        // so the places must follow the file and not anything remembered in the object.
        SqliteConnection other(dir.Path() / "backend.sqlite", std::chrono::milliseconds(1000));
        other.Execute("DELETE FROM statistics WHERE player % 7 = 0");
    }
    ExpectEveryBoardAroundMatchesTheWholeBoard();
    EXPECT_TRUE(Database().LeaderboardAround(keys[0], "Nothing", 5).empty());
    EXPECT_TRUE(Database().LeaderboardAround(keys[0], kBoard, 0).empty());
}

// A file written before the board kept its counts gets them when it is next opened.
TEST_F(BackendBoardTest, AFileWithoutTheCountsHasThemMadeOnOpening) {
    Import();
    // Closes the file, so that the next Database() call opens it afresh and has to make the
    // counts.
    database.reset();
    {
        SqliteConnection old(dir.Path() / "backend.sqlite", std::chrono::milliseconds(1000));
        old.Execute("DROP TRIGGER statistic_counts_insert");
        old.Execute("DROP TRIGGER statistic_counts_delete");
        old.Execute("DROP TRIGGER statistic_counts_update");
        old.Execute("DROP TABLE statistic_counts");
        // With the triggers gone nothing records this change, so the counts must be made from the
        // rows as they now stand.
        old.Execute("UPDATE statistics SET value = value + 3 WHERE player % 4 = 0");
    }
    ExpectEveryBoardAroundMatchesTheWholeBoard();
}

}  // namespace
}  // namespace platform::backend
