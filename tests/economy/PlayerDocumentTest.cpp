#include "economy/PlayerDocument.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "EconomyJobs.h"
#include "engine/LogCapture.h"
#include "engine/ui/Text.h"

namespace economy::testing {
namespace {

using platform::docdb::DocMap;
using platform::docdb::DocValue;

struct LoadCase {
    const char* what;
    DocValue totalCoin;
    bool readable;
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.what; }
};

// The start-up read of the player document with its coin and trophy labels showing what an earlier
// screen left on them.
class PlayerDocumentTest : public EconomyJobs, public ::testing::WithParamInterface<LoadCase> {
protected:
    PlayerDocumentTest()
        : coinLabel(Create("CoinLabel").AddComponent<engine::Text>()),
          trophyLabel(Create("TrophyLabel").AddComponent<engine::Text>()),
          document(db, startUp, {data, coinLabels, trophyLabels, inventoryloaded}, nullptr,
                   [this] { ++inventoryReads; }) {
        coinLabel.text = "7";
        trophyLabel.text = "3";
    }

    engine::Text& coinLabel;
    engine::Text& trophyLabel;
    std::vector<engine::Text*> coinLabels{&coinLabel};
    std::vector<engine::Text*> trophyLabels{&trophyLabel};
    FirebaseData data;
    bool inventoryloaded = false;
    int inventoryReads = 0;
    PlayerDocument document;
};

// A document the game cannot read needs an operator: the start-up goes on without its values, and
// nothing counts it as loaded, so no later write (the best score) can go over it.
TEST_P(PlayerDocumentTest, TheStartUpReadShowsWhatIsStoredOrGoesOnWithoutIt) {
    const LoadCase& c = GetParam();
    DocMap stored = FirebaseData::NewPlayer(std::nullopt, kPlayFabId).ToDocument();
    stored["TotalCoin"] = c.totalCoin;
    stored["Trophies"] = DocValue(37);
    WriteStoredPlayer(stored);
    engine::testing::LogCapture log;

    document.GetPlayerData();
    ASSERT_TRUE(RunUntil([&] { return !loading.ActiveSelf(); })) << "the overlay stays up";

    EXPECT_EQ(coinLabel.text, c.readable ? "250" : "7");
    EXPECT_EQ(trophyLabel.text, c.readable ? "37" : "3");
    EXPECT_EQ(globals.totalCoin, c.readable ? "250" : "0");
    EXPECT_EQ(globals.CurrentTrophy, c.readable ? "37" : "0");
    EXPECT_EQ(inventoryloaded, c.readable);
    EXPECT_EQ(document.PlayerDataLoaded(), c.readable);
    EXPECT_EQ(log.CountContaining("player document " + globals.session.DocumentId()), c.readable ? 0 : 1);
    EXPECT_EQ(inventoryReads, 0) << "an existing document is not created again";
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerDocumentTest,
                         ::testing::Values(LoadCase{"balance as text", DocValue("250"), true},
                                           LoadCase{"balance as a number", DocValue(250), false}),
                         [](const auto& info) {
                             return std::string(info.param.readable ? "Readable" : "Unreadable");
                         });

class PlayerDocumentCreationTest : public PlayerDocumentTest {};

// Another game on the folder may create the document, and spend or earn on it, between this game's read
// that found none and its creation: the new player's record then writes nothing.
TEST_F(PlayerDocumentCreationTest, ANewPlayerRecordNeverOverwritesADocumentMadeMeanwhile) {
    DocMap stored = FirebaseData::NewPlayer(std::nullopt, kPlayFabId).ToDocument();
    stored["TotalCoin"] = DocValue("500");
    stored["Trophies"] = DocValue(12);
    stored["Purchase"] = DocMap{{"Cube", DocMap{{"Cube01", DocMap{}}}}};
    WriteStoredPlayer(stored);

    document.SetPlayerData();
    ASSERT_TRUE(RunUntil([&] { return inventoryReads == 1; }));
    platform::docdb::DocumentStore store(dir.Path() / platform::docdb::EmbeddedDocumentDatabase::kFileName);
    EXPECT_EQ(DocMapToJson(store.Get("PlayerId", globals.session.DocumentId()).Value().data),
              DocMapToJson(stored));
}

}  // namespace
}  // namespace economy::testing
