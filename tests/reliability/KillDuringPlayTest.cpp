#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/TempDir.h"
#include "platform/backend/BackendDatabase.h"
#include "platform/backend/BackendServer.h"
#include "platform/docdb/DocumentStore.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"
#include "reliability/GameRun.h"

extern char** environ;

// The game is killed with SIGKILL at random moments while it plays and while it buys bottles, again and
// again on one data folder, as a phone's battery or its task killer would. After every kill the stores
// must open and agree: one player, one document, a balance never below zero, the coins gone exactly the
// prices of the bottles gained, and in the end a best score equal to the best game ever reported.
//
// PILLARHOP_KILL_ROUNDS sets how many kills a run makes (a few by default, so the test command stays
// quick); PILLARHOP_KILL_SEED which moments are drawn.
namespace reliability {
namespace {

using platform::docdb::DocMap;
using platform::docdb::DocumentStore;
using platform::docdb::DocValue;

constexpr int kGrant = 100000;

int FromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// A purchase of every bottle from the second on, one after another, as a player tapping through the store.
std::string BuyingScript() {
    std::ostringstream script;
    int frame = 330;
    script << frame << " press StoreButton\n" << frame + 15 << " press BottlesTab\n";
    for (int bottle = 2; bottle <= 12; ++bottle) {
        frame += 60;
        script << frame << " press Cube" << (bottle < 10 ? "0" : "") << bottle << "\n";
        script << frame + 15 << " press BuyButton\n";
    }
    return script.str();
}

// Starts the game and kills it after `lifetime`; answers what it printed before it died.
std::string KillAfter(const std::filesystem::path& dataDir, const std::string& arguments,
                      std::chrono::milliseconds lifetime) {
    const platform::testing::TempDir logs;
    const auto out = logs.Path() / "out";
    const std::string command = "exec '" + std::string(PILLARHOP_BINARY_DIR) +
                                "/pillarhop' --headless --data-dir '" + dataDir.string() + "' " + arguments +
                                " >'" + out.string() + "' 2>/dev/null";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    std::this_thread::sleep_for(lifetime);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(out);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The best "score" of the per-game lines in `printed`.
int BestReported(const std::string& printed) {
    static const std::regex game(R"re("game":\d+,"score":(\d+))re");
    int best = 0;
    for (auto it = std::sregex_iterator(printed.begin(), printed.end(), game); it != std::sregex_iterator();
         ++it)
        best = std::max(best, std::stoi((*it)[1]));
    return best;
}

class KillDuringPlay : public ::testing::Test {
protected:
    std::filesystem::path Data() const { return dir.Path() / "data"; }

    // Every store opens; the folder holds one player with one document; answers that document.
    platform::docdb::DocumentSnapshot TheOnePlayer(const std::string& when) {
        platform::backend::BackendDatabase backend(Data() / platform::backend::BackendServer::kFileName);
        EXPECT_EQ(backend.Players(10).size(), 1u) << when;
        DocumentStore documents(Data() / platform::docdb::EmbeddedDocumentDatabase::kFileName);
        const auto players = documents.List("PlayerId");
        EXPECT_TRUE(players.Ok()) << when;
        if (!players.Ok() || players.Value().size() != 1) {
            ADD_FAILURE() << when << ": " << (players.Ok() ? players.Value().size() : 0)
                          << " player documents";
            return {};
        }
        return players.Value().front();
    }

    std::map<std::string, long long> Prices() {
        DocumentStore documents(Data() / platform::docdb::EmbeddedDocumentDatabase::kFileName);
        std::map<std::string, long long> prices;
        const auto catalog = documents.Get("Catalog", "Items").Value();
        for (const auto& [item, entry] : *catalog.Field("Cube")->AsMap())
            prices[item] = *entry.AsMap()->at("Price").AsInteger();
        return prices;
    }

    // The coins gone are exactly the prices of the bottles gained.
    void CheckTheLedger(const platform::docdb::DocumentSnapshot& player, const std::string& when) {
        const DocValue* coins = player.Field("TotalCoin");
        ASSERT_TRUE(coins && coins->AsText()) << when;
        const long long balance = std::stoll(*coins->AsText());
        EXPECT_GE(balance, 0) << when;
        long long spent = 0;
        const DocValue* purchase = player.Field("Purchase");
        const DocMap* owned = purchase && purchase->AsMap() && purchase->AsMap()->count("Cube")
                                  ? purchase->AsMap()->at("Cube").AsMap()
                                  : nullptr;
        ASSERT_TRUE(owned) << when << ": no bottles at all";
        for (const auto& [item, entry] : *owned) spent += prices_.at(item);
        EXPECT_EQ(kGrant - balance, spent) << when << ": " << owned->size() << " bottles owned";
    }

    // Gives the player the grant and only the starter bottle again, so every buying round has bottles to
    // buy. Only between runs: no game is open on the folder.
    void Restock() {
        const auto player = TheOnePlayer("before restocking");
        DocMap purchase = *player.Field("Purchase")->AsMap();
        DocMap cubes;
        cubes.emplace("Cube01", purchase.at("Cube").AsMap()->at("Cube01"));
        purchase.insert_or_assign("Cube", DocValue(cubes));
        DocumentStore documents(Data() / platform::docdb::EmbeddedDocumentDatabase::kFileName);
        ASSERT_TRUE(
            documents
                .Update("PlayerId", player.id,
                        {{"TotalCoin", DocValue(std::to_string(kGrant))}, {"Purchase", DocValue(purchase)}})
                .Ok());
    }

    platform::testing::TempDir dir;
    std::map<std::string, long long> prices_;
};

TEST_F(KillDuringPlay, NoKillTearsTheStoresOrTheLedger) {
    const GameRun first = GameRun::OneGame(Data());
    ASSERT_EQ(first.status, 0) << first;
    int best = BestReported(first.out);
    prices_ = Prices();
    Restock();
    const auto script = dir.Path() / "buy.txt";
    std::ofstream(script) << BuyingScript();
    // No adverts: an interstitial over the store would hold the purchases back past most kills.
    const auto config = dir.Path() / "no-adverts.json";
    std::ofstream(config) << R"({"adFaults": {"failureShare": 1.0}})";

    const int rounds = FromEnvironment("PILLARHOP_KILL_ROUNDS", 10);
    std::mt19937 draw(static_cast<unsigned>(FromEnvironment("PILLARHOP_KILL_SEED", 1)));
    // A run takes well under a second here: the kills fall across the start-up, the games and the purchases.
    std::uniform_int_distribution<int> lifetime(20, 1000);
    for (int round = 0; round < rounds; ++round) {
        const bool buying = round % 2 == 1;
        if (buying) Restock();
        const std::string arguments = "--config '" + config.string() + "' " +
                                      (buying ? "--frames 1100 --input '" + script.string() + "'"
                                              : "--autoplay 3 --seed " + std::to_string(round + 2));
        const auto life = std::chrono::milliseconds(lifetime(draw));
        const std::string when = "kill " + std::to_string(round + 1) +
                                 (buying ? " while buying" : " while playing") + " after " +
                                 std::to_string(life.count()) + " ms";
        best = std::max(best, BestReported(KillAfter(Data(), arguments, life)));
        CheckTheLedger(TheOnePlayer(when), when);
    }

    const GameRun last = GameRun::OneGame(Data());
    ASSERT_EQ(last.status, 0) << last;
    best = std::max(best, BestReported(last.out));
    const auto player = TheOnePlayer("after the last start");
    CheckTheLedger(player, "after the last start");
    const DocValue* trophies = player.Field("Trophies");
    ASSERT_TRUE(trophies && trophies->AsInteger());
    EXPECT_EQ(*trophies->AsInteger(), best) << "the best score is the best game reported";
}

}  // namespace
}  // namespace reliability
