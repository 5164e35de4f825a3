#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/DeviceIdentifier.h"
#include "engine/storage/SettingsStore.h"
#include "platform/DamagedFiles.h"
#include "platform/TempDir.h"
#include "platform/backend/BackendDatabase.h"
#include "platform/docdb/DocumentStore.h"
#include "reliability/GameRun.h"

// The table of damaged files: each store of the data folder and the device id, damaged in each way a
// device damages a file, at a first start and at a returning player's start, each run through the real
// game (one autoplay game). Every case ends by itself with status 0, never in a hang or a crash, and
// ends the way its row says: recovered, or with the file set aside and a line saying so; a returning
// player keeps their coins, or is told.
namespace reliability {
namespace {

using platform::testing::Damage;

enum class Start { First, Returning };

// What a returning player's coins come to.
enum class Coins {
    Kept,                  // the same player, document and balance
    NewAccountTold,        // the account is gone with the backend: a new guest, after the player is told
    LostWithTheDocuments,  // they lived in the damaged document store: the game must say what it lost
};

struct Case {
    std::string file;
    Damage damage;
    Start start;
    bool setAside = false;              // `<file>.corrupt-<time>` is left in the folder
    std::vector<std::string> messages;  // each a part of a line the game writes to standard error
    Coins coins = Coins::Kept;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.file << ", " << c.damage << ", " << (c.start == Start::First ? "first" : "returning")
               << " start";
}

constexpr std::int64_t kCoins = 9550;
constexpr const char* kSetAside = "set aside as";

bool Broken(Damage damage) {
    return damage != Damage::Deleted && damage != Damage::Empty && damage != Damage::Unreadable;
}

// The expected end of one case. A file only made unreadable has its owner's rights put back, so the
// store opens as it was; a missing or empty store starts afresh; a broken one is set aside.
Case Expected(const std::string& file, Damage damage, Start start) {
    Case c;
    c.file = file;
    c.damage = damage;
    c.start = start;
    const bool deviceId = file == "device_id";
    if (deviceId) {
        if (damage == Damage::Folder) {
            c.setAside = true;
            c.messages.emplace_back(kSetAside);
        }
        if (damage != Damage::Unreadable && start == Start::Returning)
            c.messages.emplace_back("restoring it from the settings");
        if (damage != Damage::Unreadable && damage != Damage::Deleted && start == Start::First)
            c.messages.emplace_back("making a new device id");
    } else if (Broken(damage)) {
        c.setAside = true;
        c.messages.emplace_back(kSetAside);
    }
    if (start == Start::Returning && damage != Damage::Unreadable) {
        if (file == "backend.sqlite") {
            c.coins = Coins::NewAccountTold;
            c.messages.emplace_back("account was not found");
        }
        if (file == "documents.sqlite") {
            c.coins = Coins::LostWithTheDocuments;
            c.messages.emplace_back("is missing for a returning player");
        }
    }
    return c;
}

std::vector<Case> Table() {
    std::vector<Case> table;
    for (Start start : {Start::First, Start::Returning})
        for (const char* file : {"backend.sqlite", "documents.sqlite", "settings.sqlite", "device_id"})
            for (Damage damage : {Damage::Deleted, Damage::Empty, Damage::Truncated, Damage::GarbledHeader,
                                  Damage::GarbledPage, Damage::Junk, Damage::Folder, Damage::Unreadable})
                table.push_back(Expected(file, damage, start));
    return table;
}

struct Player {
    std::string documentId;
    std::string coins;
};

// The player documents the folder holds, read after the run.
std::vector<Player> Players(const std::filesystem::path& dataDir) {
    platform::docdb::DocumentStore store(dataDir / "documents.sqlite");
    auto listed = store.List("PlayerId");
    EXPECT_TRUE(listed.Ok());
    std::vector<Player> players;
    if (!listed.Ok()) return players;
    for (const auto& snapshot : listed.Value()) {
        const auto* coins = snapshot.Field("TotalCoin");
        players.push_back({snapshot.id, coins && coins->AsText() ? *coins->AsText() : ""});
    }
    return players;
}

class DamagedFileTest : public ::testing::TestWithParam<Case> {
protected:
    // A returning player: a folder one game has left, with coins put in the player's document.
    void MakeReturningPlayer() {
        const GameRun first = GameRun::OneGame(dir.Path());
        ASSERT_EQ(first.status, 0) << first;
        const auto players = Players(dir.Path());
        ASSERT_EQ(players.size(), 1u);
        player = players.front().documentId;
        platform::docdb::DocumentStore store(dir.Path() / "documents.sqlite");
        ASSERT_TRUE(store
                        .Set("PlayerId", player,
                             {{"TotalCoin", platform::docdb::DocValue(std::to_string(kCoins))}},
                             platform::docdb::SetOptions::Merge)
                        .Ok());
    }
    // A first start meets the damaged file as its store made it, empty, with nothing else in the folder.
    void MakeNewStore(const std::string& file) const {
        const auto path = dir.Path() / file;
        if (file == "backend.sqlite") platform::backend::BackendDatabase{path};
        if (file == "documents.sqlite") platform::docdb::DocumentStore{path};
        if (file == "settings.sqlite") engine::SettingsStore{dir.Path()};
        if (file == "device_id") std::ofstream(path) << engine::DeviceIdentifier::Generate() << '\n';
    }
    int SetAsideCount(const std::string& file) const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path().filename().string().rfind(file + ".corrupt-", 0) == 0) ++count;
        return count;
    }

    platform::testing::TempDir dir;
    std::string player;
};

TEST_P(DamagedFileTest, EndsAsItsRowSays) {
    const Case& c = GetParam();
    if (c.damage == Damage::Unreadable && ::geteuid() == 0)
        GTEST_SKIP() << "running as root, which reads and writes any file: an unreadable file cannot be made";
    if (c.start == Start::First) {
        MakeNewStore(c.file);
    } else {
        ASSERT_NO_FATAL_FAILURE(MakeReturningPlayer());
    }
    platform::testing::Inflict(c.damage, dir.Path() / c.file);

    const GameRun run = GameRun::OneGame(dir.Path());
    ASSERT_TRUE(run.EndedCleanly()) << run;
    EXPECT_EQ(run.status, 0) << run;
    EXPECT_NE(run.out.find("\"games\":1"), std::string::npos) << "one game played: " << run;
    EXPECT_EQ(SetAsideCount(c.file), c.setAside ? 1 : 0) << run;
    for (const std::string& message : c.messages)
        EXPECT_GE(run.ErrorLinesWith(message), 1) << message << "\n" << run;
    if (c.messages.empty()) {
        EXPECT_EQ(run.Problems(), std::vector<std::string>{}) << "nothing to report";
    }
    if (c.start == Start::First) return;

    const auto players = Players(dir.Path());
    switch (c.coins) {
        case Coins::Kept:
            ASSERT_EQ(players.size(), 1u) << "one player, one document";
            EXPECT_EQ(players.front().documentId, player);
            EXPECT_EQ(players.front().coins, std::to_string(kCoins));
            EXPECT_EQ(platform::backend::BackendDatabase(dir.Path() / "backend.sqlite").Players(10).size(),
                      1u);
            break;
        case Coins::NewAccountTold:
            // The old document stays where it was, under the old account's id.
            ASSERT_EQ(players.size(), 2u);
            for (const Player& p : players)
                EXPECT_EQ(p.coins, p.documentId == player ? std::to_string(kCoins) : "0") << p.documentId;
            break;
        case Coins::LostWithTheDocuments:
            // The coins cannot come back, but the player is the same one, told what was lost.
            ASSERT_EQ(players.size(), 1u);
            EXPECT_EQ(players.front().documentId, player) << "the same player carries on";
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, DamagedFileTest, ::testing::ValuesIn(Table()), [](const auto& info) {
    std::string name = info.param.file.substr(0, info.param.file.find('.'));
    name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
    return name + "_" + std::string(platform::testing::DamageName(info.param.damage)) +
           (info.param.start == Start::First ? "_FirstStart" : "_ReturningStart");
});

}  // namespace
}  // namespace reliability
