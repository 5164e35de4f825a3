/*
 * Tests a single leaderboard row apart from any board: how a coin amount is shortened, and how a
 * row cloned from a template fills its texts, picture and icons. The amounts go straight to a
 * static function. For the rest, the fixture builds a template whose component fields point at the
 * template's own children, clones it under a list and finds each clone's parts again by child
 * name. A field still pointing into the template, or into another clone, therefore shows as a
 * wrong text.
 */
#include "leaderboard/LeaderBoardEntry.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/HeadlessEngine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace leaderboard {
namespace {

struct CoinCase {
    int coins;
    const char* shown;
};

class AbbreviatedCoinsTest : public ::testing::TestWithParam<CoinCase> {};

TEST_P(AbbreviatedCoinsTest, ShowsWholeThousandsAndMillions) {
    EXPECT_EQ(LeaderBoardEntry::AbbreviatedCoins(GetParam().coins), GetParam().shown);
}

// The unit is chosen before rounding, so 999999 stays in thousands and reads 1000K, while 1000000
// is the first to read 1M. Within a unit the nearest whole number counts: 1499 gives 1K, 1500
// gives 2K, and the largest int gives 2147M. Below 1000, negative amounts included, the number is
// shown as it is.
INSTANTIATE_TEST_SUITE_P(Amounts, AbbreviatedCoinsTest,
                         ::testing::Values(CoinCase{0, "0"}, CoinCase{999, "999"}, CoinCase{1000, "1K"},
                                           CoinCase{1499, "1K"}, CoinCase{1500, "2K"}, CoinCase{1501, "2K"},
                                           CoinCase{999999, "1000K"}, CoinCase{1000000, "1M"},
                                           CoinCase{2000000, "2M"}, CoinCase{2147483647, "2147M"},
                                           CoinCase{-40, "-40"}));

// A row template with every part, and rows cloned from it as the screen clones them.
class LeaderBoardEntryTest : public engine::testing::HeadlessEngine {
protected:
    LeaderBoardEntryTest() : row(engine_.scene().CreateTemplate("Row")) {
        auto& entry = row.AddComponent<LeaderBoardEntry>();
        entry.userPositionText = &Label("Rank");
        entry.userNameText = &Label("Name");
        entry.userPictureImage = &Create("Picture", &row).AddComponent<engine::Image>();
        entry.you = &Create("You", &row);
        // The marker and the time group start hidden and the coin group starts visible, so a test
        // can tell which calls switched them.
        entry.you->SetActive(false);
        entry.Coin = &Create("CoinIcon", &row);
        entry.coins = &Label("Coins", entry.Coin);
        entry.Times = &Create("TimeIcon", &row);
        entry.Times->SetActive(false);
        entry.Time = &Label("Time", entry.Times);
        entry.PlayerLevel = &Label("Level");
        // A text that no coin amount produces, so a row whose coins were never set can be
        // recognised.
        entry.coins->text = "-";
    }
    // Without a parent the text hangs directly under the row. The coin and time texts sit one
    // level lower, under their icons, so switching an icon off hides its text too.
    engine::Text& Label(const std::string& name, engine::GameObject* parent = nullptr) {
        return Create(name, parent ? parent : &row).AddComponent<engine::Text>();
    }
    LeaderBoardEntry& Clone(engine::GameObject& list) {
        return *engine_.scene().Instantiate(row, &list).GetComponent<LeaderBoardEntry>();
    }
    // Walks down one child name per pass: "CoinIcon/Coins" first finds CoinIcon and leaves
    // "Coins", then finds Coins and leaves nothing. It avoids the entry's own fields on purpose,
    // since those are what is being tested.
    static engine::Text& Part(LeaderBoardEntry& entry, const std::string& path) {
        engine::GameObject* at = &entry.gameObject();
        std::string rest = path;
        while (!rest.empty()) {
            const std::string name = rest.substr(0, rest.find('/'));
            rest = rest.find('/') == std::string::npos ? "" : rest.substr(rest.find('/') + 1);
            engine::GameObject* next = nullptr;
            for (engine::Transform* child : at->transform.Children())
                if (child->gameObject().name == name) next = &child->gameObject();
            EXPECT_NE(next, nullptr) << name;
            at = next;
        }
        return *at->GetComponent<engine::Text>();
    }

    engine::GameObject& row;
};

// Each row writes its own parts, even while its list is hidden and the row has not woken, and never the
// template's or another row's.
TEST_F(LeaderBoardEntryTest, ARowWritesOnlyItsOwnParts) {
    engine::GameObject& list = Create("List");
    // Hidden before cloning, so the rows are never active while they are written.
    list.SetActive(false);
    LeaderBoardEntry& first = Clone(list);
    LeaderBoardEntry& second = Clone(list);
    first.SetUserPosition(1);
    first.SetUserName("Ann");
    first.SetCoin(1501);
    first.setUserLevel("37");
    first.SetYou();
    second.setuserscore("0:41.20");

    EXPECT_EQ(Part(first, "Rank").text, "1");
    EXPECT_EQ(Part(first, "Name").text, "Ann");
    EXPECT_EQ(Part(first, "CoinIcon/Coins").text, "2K");
    EXPECT_EQ(Part(first, "Level").text, "37");
    EXPECT_TRUE(first.you->ActiveSelf());
    EXPECT_FALSE(second.you->ActiveSelf());
    EXPECT_EQ(Part(second, "CoinIcon/Coins").text, "-");
    EXPECT_EQ(Part(second, "TimeIcon/Time").text, "0:41.20");
    EXPECT_FALSE(second.Coin->ActiveSelf()) << "the time replaces the coins";
    EXPECT_TRUE(second.Times->ActiveSelf());
    EXPECT_TRUE(first.Coin->ActiveSelf());

    const auto& original = *row.GetComponent<LeaderBoardEntry>();
    EXPECT_EQ(original.coins->text, "-");
    EXPECT_FALSE(original.you->ActiveSelf());
}

TEST_F(LeaderBoardEntryTest, APictureIsSetOnlyWhenThereIsOne) {
    engine::GameObject& list = Create("List");
    LeaderBoardEntry& entry = Clone(list);
    auto picture = std::make_shared<engine::Sprite>();
    entry.SetUserPictureSprite(picture);
    EXPECT_EQ(entry.userPictureImage->sprite, picture);
    // A null sprite leaves the earlier picture in place instead of blanking it.
    entry.SetUserPictureSprite(nullptr);
    EXPECT_EQ(entry.userPictureImage->sprite, picture);
    // A row without an image part must accept a picture quietly; getting past the next call is the
    // whole check.
    entry.userPictureImage = nullptr;
    entry.SetUserPictureSprite(std::make_shared<engine::Sprite>());
}

}  // namespace
}  // namespace leaderboard
