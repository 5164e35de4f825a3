#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GamesAtOnce.h"
#include "economy/EconomyGame.h"
#include "economy/FirebaseData.h"
#include "economy/ItemCatalog.h"
#include "engine/LogCapture.h"
#include "engine/storage/SettingsStore.h"
#include "platform/TempDir.h"
#include "platform/backend/BackendDatabase.h"
#include "platform/backend/BackendServer.h"
#include "platform/docdb/DocumentStore.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"

namespace reliability {
namespace {

using economy::testing::EconomyGame;
using platform::docdb::DocMap;
using platform::docdb::DocValue;
using testing::GamesAtOnce;

constexpr int kGames = 2;
constexpr int kCoins = 20000;

// Trials per test: a count a test run can afford; PILLARHOP_RELIABILITY_TRIALS asks for more.
int Trials() {
    const char* asked = std::getenv("PILLARHOP_RELIABILITY_TRIALS");
    const int trials = asked ? std::atoi(asked) : 0;
    return trials > 0 ? trials : 20;
}

platform::docdb::DocumentStore Documents(const platform::testing::TempDir& dir) {
    return platform::docdb::DocumentStore(dir.Path() / platform::docdb::EmbeddedDocumentDatabase::kFileName);
}

// Both games tap every locked bottle of the store in turn, as fast as its screen lets them; each tap
// waits for the store to come back before the next.
int BuyEveryBottle(const platform::testing::TempDir& dir, const GamesAtOnce::Barrier& barrier) {
    engine::testing::LogCapture quiet;
    EconomyGame game(dir.Path());
    if (!game.RunUntilLoaded() || !barrier.Together()) return 1;
    economy::AssetsManager& assets = game.Assets();
    for (std::size_t cell = 1; cell < assets.Balls.size(); ++cell) {
        if (assets.bact[cell]) continue;
        assets.BuyBottle(assets.bcost[cell], static_cast<int>(cell));
        if (!game.RunUntil([&] { return assets.inventoryloaded && !game.OverlayUp(); })) return 1;
    }
    return 0;
}

// Two games on one data folder buying the same bottles: each bottle is paid for once, whichever game
// bought it, and the coins spent are the prices of the bottles gained.
TEST(TwoGamesOnOneFolderTest, BuyingTheSameBottlesChargesEachOnce) {
    platform::testing::TempDir dir;
    std::string playerId;
    int prices = 0;
    std::size_t cells = 0;
    {
        EconomyGame first(dir.Path());
        ASSERT_TRUE(first.RunUntilLoaded());
        playerId = economy::AssetsManager::PlayerDocumentId();
        cells = first.Assets().bcost.size();
        for (std::size_t cell = 1; cell < cells; ++cell) prices += first.Assets().bcost[cell];
    }
    ASSERT_GT(prices, 0);
    const int trials = Trials();
    int chargedOnce = 0;
    for (int trial = 0; trial < trials; ++trial) {
        {
            auto documents = Documents(dir);
            ASSERT_TRUE(documents
                            .Update("PlayerId", playerId,
                                    {{"TotalCoin", DocValue(std::to_string(kCoins))},
                                     {"Purchase", DocMap{{"Cube", DocMap{{"Cube01", DocMap{}}}}}}})
                            .Ok());
        }
        const auto statuses =
            GamesAtOnce::Run(kGames, [&](const auto& barrier) { return BuyEveryBottle(dir, barrier); });
        for (int status : statuses) EXPECT_EQ(status, 0) << "trial " << trial;
        const auto stored = Documents(dir).Get("PlayerId", playerId).Value();
        const auto coins = economy::ParseCoins(*stored.Field("TotalCoin")->AsText());
        const auto& owned = *stored.Field("Purchase")->AsMap()->at("Cube").AsMap();
        if (coins == kCoins - prices && owned.size() == cells)
            ++chargedOnce;
        else
            ADD_FAILURE() << "trial " << trial << ": " << owned.size() << " bottles for "
                          << (kCoins - coins.value_or(0)) << " coins, worth " << prices;
    }
    EXPECT_EQ(chargedOnce, trials);
}

// Two first starts at once on a fresh folder sign in to one account (the device id is shared): they must
// agree on the player's name and so on one document, whichever of them names the player first.
TEST(TwoGamesOnOneFolderTest, FirstStartsAtOnceMakeOnePlayerWithOneDocument) {
    const int trials = Trials();
    int single = 0;
    for (int trial = 0; trial < trials; ++trial) {
        platform::testing::TempDir dir;
        // The stores' files exist already (empty), so the trial is about the account and its document,
        // not about two processes creating the same database file at once.
        const engine::SettingsStore settings{dir.Path()};
        const platform::backend::BackendDatabase backend{dir.Path() /
                                                         platform::backend::BackendServer::kFileName};
        Documents(dir);
        const auto statuses = GamesAtOnce::Run(kGames, [&](const auto& barrier) {
            engine::testing::LogCapture quiet;
            if (!barrier.Together()) return 1;
            EconomyGame game(dir.Path());
            return game.RunUntilLoaded() ? 0 : 1;
        });
        for (int status : statuses) EXPECT_EQ(status, 0) << "trial " << trial;
        const auto documents = Documents(dir).List("PlayerId").Value();
        platform::backend::BackendDatabase accounts(dir.Path() / platform::backend::BackendServer::kFileName);
        const auto players = accounts.Players(10);
        if (documents.size() == 1 && players.size() == 1 &&
            documents[0].id == players[0].displayName + "_" + players[0].playFabId) {
            ++single;
        } else {
            std::string ids;
            for (const auto& document : documents) ids += " " + document.id;
            ADD_FAILURE() << "trial " << trial << ": " << players.size() << " players, documents" << ids;
        }
    }
    EXPECT_EQ(single, trials);
}

}  // namespace
}  // namespace reliability
