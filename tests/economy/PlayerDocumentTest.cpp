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
    const char* field;
    DocValue stored;
    const char* coins;     // shown on the coin label and held in the globals
    const char* trophies;  // shown on the trophy label and held in the globals
    bool logged;           // the field was not of its type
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

// A field of the wrong type (an operator's edit, an older build) is read as well as it can be and logged;
// the rest of the document loads and the start-up counts the player's data as loaded, so the best score
// and the coins go on being saved.
TEST_P(PlayerDocumentTest, TheStartUpReadShowsWhatIsStoredFieldByField) {
    const LoadCase& c = GetParam();
    DocMap stored = FirebaseData::NewPlayer(std::nullopt, kPlayFabId).ToDocument();
    stored["TotalCoin"] = DocValue("250");
    stored["Trophies"] = DocValue(37);
    stored[c.field] = c.stored;
    WriteStoredPlayer(stored);
    engine::testing::LogCapture log;

    document.GetPlayerData();
    ASSERT_TRUE(RunUntil([&] { return !loading.ActiveSelf(); })) << "the overlay stays up";

    EXPECT_EQ(coinLabel.text, c.coins);
    EXPECT_EQ(trophyLabel.text, c.trophies);
    EXPECT_EQ(globals.totalCoin, c.coins);
    EXPECT_EQ(globals.CurrentTrophy, c.trophies);
    EXPECT_TRUE(inventoryloaded);
    EXPECT_TRUE(document.PlayerDataLoaded());
    EXPECT_EQ(log.CountContaining("player document " + globals.session.DocumentId()), c.logged ? 1 : 0);
    EXPECT_EQ(inventoryReads, 0) << "an existing document is not created again";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerDocumentTest,
    ::testing::Values(LoadCase{"every field in its type", "TotalCoin", DocValue("250"), "250", "37", false},
                      LoadCase{"balance as a number", "TotalCoin", DocValue(250), "250", "37", true},
                      LoadCase{"best score as a double", "Trophies", DocValue(33.0), "250", "33", true},
                      LoadCase{"a time as a number", "Time", DocValue(5), "250", "37", true},
                      LoadCase{"best score as a map", "Trophies", DocValue(DocMap{}), "250", "0", true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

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
