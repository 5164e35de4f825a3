/*
 * Runs the built pillarhop-admin through the shell and checks its exit status and the JSON it
 * prints. Each test gets a temporary data folder of its own. Some tests fill it through the
 * database classes first and then look at it through the tool; others use the tool for both. The
 * statuses expected are 0 for success, 1 when the requested data is not there, and 2 for refused
 * input. SeededBoard joins the output of several commands into one value, so that whole seeded
 * folders can be compared.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/TempDir.h"
#include "platform/backend/BackendDatabase.h"
#include "platform/backend/BackendServer.h"
#include "platform/common/Sha256.h"
#include "platform/social/SocialDatabase.h"

namespace {

// A status of -1 means the program could not be started or did not exit by itself, so it matches
// none of the expected codes.
struct AdminRun {
    int status = -1;
    std::string out;
};

// Runs the built pillarhop-admin with `arguments` (already quoted for the shell); standard error is
// left to the test log.
AdminRun Admin(const std::string& arguments) {
    const std::string command = std::string(PILLARHOP_BINARY_DIR) + "/pillarhop-admin " + arguments;
    AdminRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    // Reads until fread returns 0, so output longer than the buffer is put together whole before
    // pclose waits for the program.
    while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.out.append(buffer.data(), got);
    const int status = ::pclose(pipe);
    // pclose returns a wait status, not the exit code, which has to be taken out with the macros.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class AdminToolTest : public ::testing::Test {
protected:
    // The quotes let the folder's path contain spaces, and the closing space lets a command be
    // appended directly.
    std::string Dir() const { return "--data-dir '" + dir.Path().string() + "' "; }
    platform::testing::TempDir dir;
};

TEST_F(AdminToolTest, SetsMergesReadsListsAndDeletesDocuments) {
    ASSERT_EQ(
        Admin(Dir() + R"(doc set PlayerId 'Guest1_AB' '{"TotalCoin":"5","Purchase":{"Cube":{"Cube01":{}}}}')")
            .status,
        0);
    // The merge names Cube02 alone; Cube01 in the same nested map and the untouched TotalCoin must
    // both survive it.
    const AdminRun merged =
        Admin(Dir() + R"(doc set PlayerId 'Guest1_AB' '{"Purchase":{"Cube":{"Cube02":{}}}}' --merge)");
    ASSERT_EQ(merged.status, 0);
    EXPECT_EQ(nlohmann::json::parse(merged.out)["data"],
              nlohmann::json::parse(R"({"TotalCoin":"5","Purchase":{"Cube":{"Cube01":{},"Cube02":{}}}})"));

    const AdminRun read = Admin(Dir() + "doc get PlayerId Guest1_AB");
    ASSERT_EQ(read.status, 0);
    EXPECT_EQ(nlohmann::json::parse(read.out)["data"]["TotalCoin"], "5");
    EXPECT_EQ(nlohmann::json::parse(Admin(Dir() + "doc list PlayerId").out).size(), 1u);

    ASSERT_EQ(Admin(Dir() + "doc delete PlayerId Guest1_AB").status, 0);
    const AdminRun gone = Admin(Dir() + "doc get PlayerId Guest1_AB");
    // A missing document is reported twice over: by the status for scripts, and by "exists" in
    // output that is still valid JSON.
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(nlohmann::json::parse(gone.out)["exists"], false);
}

TEST_F(AdminToolTest, PrintsPlayersAndTheTopOfABoard) {
    {
        // The enclosing block closes the database before the tool opens the same file.
        platform::backend::BackendDatabase database(dir.Path() / platform::backend::BackendServer::kFileName);
        // Indexes start at 0, so the five players hold 0, 10, 20, 30 and 40 trophies.
        database.ImportPlayers(5, [](std::int64_t index) {
            return platform::backend::BackendDatabase::ImportedPlayer{
                "Player" + std::to_string(index),
                "",
                "device-" + std::to_string(index),
                {{"Trophies", static_cast<std::int32_t>(index * 10)}}};
        });
    }
    const AdminRun players = Admin(Dir() + "backend players");
    ASSERT_EQ(players.status, 0);
    const auto list = nlohmann::json::parse(players.out);
    ASSERT_EQ(list.size(), 5u);
    // Entry 2 is the player made from index 2: 2 * 10 trophies and "device-2".
    EXPECT_EQ(list[2]["Statistics"]["Trophies"], 20);
    EXPECT_EQ(list[2]["AndroidDeviceIds"][0], "device-2");

    const AdminRun top = Admin(Dir() + "backend leaderboard Trophies --top 2");
    ASSERT_EQ(top.status, 0);
    // The highest scores come first and positions count from 0, so Player4 with 40 leads Player3
    // with 30. The ids are taken from the player list because the import did not set them.
    EXPECT_EQ(
        nlohmann::json::parse(top.out),
        nlohmann::json::parse(R"([{"Position":0,"DisplayName":"Player4","StatValue":40,"PlayFabId":")" +
                              list[4]["PlayFabId"].get<std::string>() +
                              R"("},{"Position":1,"DisplayName":"Player3","StatValue":30,"PlayFabId":")" +
                              list[3]["PlayFabId"].get<std::string>() + R"("}])"));
}

TEST_F(AdminToolTest, ListsTheSocialAccountsWithoutTokensAndBefriendsThem) {
    // A fixed, easily found token, so the output can be searched for it below.
    const std::string token(64, 'f');
    std::string annId;
    {
        // Scoped so that the database is closed before the tool runs.
        platform::social::SocialDatabase database(dir.Path() / platform::social::SocialDatabase::kFileName);
        annId = database.AccountNamed("Ann", 1).id;
        database.AccountNamed("Ben Two", 2);
        database.AccountNamed("Cy", 3);
        constexpr std::int64_t kHourMs = std::chrono::milliseconds(std::chrono::hours(1)).count();
        database.AddToken(platform::Sha256Hex(token), {annId, kHourMs, {"public_profile"}}, 0);
    }
    // One account is given by id and the other by name, so both ways of naming are covered; the
    // quotes hold a name with a space together.
    const AdminRun friends = Admin(Dir() + "social befriend " + annId + " 'Ben Two'");
    ASSERT_EQ(friends.status, 0);
    const AdminRun accounts = Admin(Dir() + "social accounts");
    ASSERT_EQ(accounts.status, 0);
    const auto list = nlohmann::json::parse(accounts.out);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["name"], "Ann");
    // One befriend command must show on both sides, while the third account stays without friends.
    EXPECT_EQ(list[0]["friends"], nlohmann::json::array({list[1]["id"]}));
    EXPECT_EQ(list[1]["friends"], nlohmann::json::array({annId}));
    EXPECT_EQ(list[2]["friends"], nlohmann::json::array());
    // Neither the token nor its stored hash may be printed.
    EXPECT_EQ(accounts.out.find(token), std::string::npos);
    EXPECT_EQ(accounts.out.find(platform::Sha256Hex(token)), std::string::npos);

    // An unknown name, an account with itself, and an empty name. Discarding standard error keeps
    // the expected complaints out of the test log, and the output must stay empty.
    for (const std::string pair : {"Ann Nobody", "Ann Ann", "Ann ''"}) {
        const AdminRun refused = Admin(Dir() + "social befriend " + pair + " 2>/dev/null");
        EXPECT_EQ(refused.status, 2) << pair;
        EXPECT_TRUE(refused.out.empty()) << pair;
    }
}

TEST_F(AdminToolTest, ReadingAFolderWithoutServiceFilesFailsAndCreatesNothing) {
    // Mostly reading commands, plus a befriend, which needs accounts that already exist.
    for (const std::string command :
         {"doc list PlayerId", "doc get PlayerId x", "backend players", "backend leaderboard Trophies",
          "social accounts", "social befriend A B"}) {
        EXPECT_EQ(Admin(Dir() + command + " 2>/dev/null").status, 1) << command;
    }
    // Opening a database that is not there must not leave an empty file behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// A value the game would read in another type (a number for the text balance, a double for the best
// score) is an operator's slip: refused with the field named, unless the operator insists.
TEST_F(AdminToolTest, SettingAPlayerFieldOfTheWrongTypeNeedsForce) {
    struct Case {
        std::string arguments;
        int status;
        const char* said;  // on standard error, or nothing
    };
    // 33.0 is refused because JSON keeps it as a double although its value is whole. The last
    // three cases pass for different reasons: --force overrides the check, an unknown field such
    // as "Colour" is not checked, and neither are documents outside PlayerId.
    const Case cases[] = {
        {R"(doc set PlayerId p '{"TotalCoin":5}')", 2, "\"TotalCoin\" must be text holding a whole number"},
        {R"(doc set PlayerId p '{"TotalCoin":"lots"}')", 2,
         "\"TotalCoin\" must be text holding a whole number"},
        {R"(doc set PlayerId p '{"Trophies":33.0}' --merge)", 2, "\"Trophies\" must be an integer"},
        {R"(doc set PlayerId p '{"Trophies":"33"}')", 2, "\"Trophies\" must be an integer"},
        {R"(doc set PlayerId p '{"Time":5}')", 2, "\"Time\" must be text or null"},
        {R"(doc set PlayerId p '{"Purchase":{"Cube":[1]}}')", 2, "\"Purchase\" must be a map"},
        {R"(doc set PlayerId p '{"TotalCoin":5}' --force)", 0, nullptr},
        {R"(doc set PlayerId p '{"TotalCoin":"5","Trophies":3,"Time":null,"Colour":1}')", 0, nullptr},
        {R"(doc set Catalog Items '{"TotalCoin":5}')", 0, nullptr},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty folder; otherwise a document written by one could hide a
        // wrong result in the next.
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        // Standard error is joined to the output here because the message is what gets searched.
        const AdminRun run = Admin(Dir() + c.arguments + " 2>&1");
        EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.out;
        if (c.said) {
            EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
            // A refusal must also tell the operator how to override it.
            EXPECT_NE(run.out.find("--force"), std::string::npos) << run.out;
            // A refused set leaves no document, so reading it back fails with 1.
            EXPECT_EQ(Admin(Dir() + "doc get PlayerId p 2>/dev/null").status, 1) << "nothing written";
        }
    }
}

TEST_F(AdminToolTest, BadArgumentsExitWithStatusTwo) {
    // The first entry has no --data-dir at all and the second names a folder that does not exist.
    // Among the seeds, 18446744073709551616 is 2 to the power 64, one more than an unsigned 64-bit
    // number can hold, and -1 and +3 show that signs are refused.
    const std::vector<std::string> bad = {
        "doc list PlayerId",
        "--data-dir /nonexistent/pillarhop doc list PlayerId",
        Dir() + "doc",
        Dir() + "frobnicate",
        Dir() + "doc get PlayerId",
        Dir() + "doc set PlayerId x '{not json'",
        Dir() + "doc set PlayerId x '[1,2]'",
        Dir() + "doc set PlayerId '' '{}'",
        Dir() + "backend leaderboard Trophies --top 0",
        Dir() + "backend seed-players 0",
        Dir() + "backend seed-players many",
        Dir() + "backend seed-players 5 --seed -1",
        Dir() + "backend seed-players 5 --seed 18446744073709551616",
        Dir() + "backend seed-players 5 --seed +3",
    };
    for (const auto& arguments : bad) {
        const AdminRun run = Admin(arguments + " 2>/dev/null");
        EXPECT_EQ(run.status, 2) << arguments;
        // Nothing may reach standard output, so a script reading it cannot take an error for a
        // result.
        EXPECT_TRUE(run.out.empty()) << arguments;
    }
}

// What a seed makes, without the ids the backend picks: each player's name, avatar file, statistics and
// document, in board order.
nlohmann::json SeededBoard(const std::string& dataDir) {
    nlohmann::json board = nlohmann::json::array();
    const std::string inData = "--data-dir '" + dataDir + "' ";
    // 100 is well above the 12 players these tests seed, so the board comes back whole.
    const auto top = nlohmann::json::parse(Admin(inData + "backend leaderboard Trophies --top 100").out);
    const auto players = nlohmann::json::parse(Admin(inData + "backend players").out);
    for (const auto& row : top) {
        const std::string id = row["PlayFabId"];
        nlohmann::json entry = {{"name", row["DisplayName"]}};
        // Board rows lack the statistics and the avatar, so the matching player is found by id.
        for (const auto& player : players)
            if (player["PlayFabId"] == id) {
                entry["statistics"] = player["Statistics"];
                // Just the file name is kept, so that boards seeded in different folders can
                // compare equal.
                entry["picture"] = std::filesystem::path(player["AvatarUrl"].get<std::string>()).filename();
            }
        // A player's document is named by display name, underscore and id: "Ann" with id "1F"
        // would be 'Ann_1F'. The quotes keep a name with spaces in one argument.
        std::string getDocument = inData + "doc get PlayerId '";
        getDocument.append(row["DisplayName"].get<std::string>()).append("_").append(id).append("'");
        const auto document = nlohmann::json::parse(Admin(getDocument).out);
        entry["coins"] = document["data"]["TotalCoin"];
        entry["time"] = document["data"]["Time"];
        entry["trophies"] = document["data"]["Trophies"];
        board.push_back(entry);
    }
    return board;
}

TEST_F(AdminToolTest, SeedsPlayersForAFullBoardTheSameForTheSameSeed) {
    const AdminRun seeded = Admin(Dir() + "backend seed-players 12 --seed 5");
    ASSERT_EQ(seeded.status, 0);
    EXPECT_EQ(nlohmann::json::parse(seeded.out)["created"], 12);
    const nlohmann::json board = SeededBoard(dir.Path().string());
    ASSERT_EQ(board.size(), 12u);
    std::set<std::string> names;
    for (const auto& entry : board) {
        names.insert(entry["name"].get<std::string>());
        // The trophies are stored twice, as a statistic and in the document, and the two must
        // agree.
        EXPECT_EQ(entry["statistics"]["Trophies"], entry["trophies"]) << entry;
        EXPECT_TRUE(entry["statistics"].contains("FastShot")) << entry;
        EXPECT_TRUE(entry["time"].is_string()) << entry;
        EXPECT_TRUE(std::filesystem::exists(dir.Path() / "pictures" / entry["picture"].get<std::string>()))
            << entry;
    }
    // Repeated names are allowed; this asks for at least 7 different ones among the 12.
    EXPECT_GT(names.size(), 6u) << "players have names of their own";

    platform::testing::TempDir other;
    // The same count and seed in a second folder must give an equal board.
    ASSERT_EQ(Admin("--data-dir '" + other.Path().string() + "' backend seed-players 12 --seed 5").status, 0);
    EXPECT_EQ(SeededBoard(other.Path().string()), board);
    for (const auto& entry : board) {
        const std::string picture = "pictures/" + entry["picture"].get<std::string>();
        std::ifstream a(dir.Path() / picture, std::ios::binary);
        std::ifstream b(other.Path() / picture, std::ios::binary);
        // The board compares picture names alone, so the contents are compared here byte by byte.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
                  std::string(std::istreambuf_iterator<char>(b), {}));
    }

    platform::testing::TempDir third;
    ASSERT_EQ(Admin("--data-dir '" + third.Path().string() + "' backend seed-players 12 --seed 6").status, 0);
    // A different seed must change something, or the equality above would prove little.
    EXPECT_NE(SeededBoard(third.Path().string()), board);

    // Seeding the first folder again must find its players already there: none created, and the
    // board as it was.
    const AdminRun again = Admin(Dir() + "backend seed-players 12 --seed 5");
    EXPECT_EQ(nlohmann::json::parse(again.out)["created"], 0) << "seeding again adds no one";
    EXPECT_EQ(SeededBoard(dir.Path().string()), board);
}

}  // namespace
