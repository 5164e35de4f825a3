/*
 * Tests the leaderboard from its picture and name rules up to a whole running game. The small
 * tests call static functions directly. The large ones seed a backend database, a document
 * database and picture files in one temporary folder, start a game on that folder, sign in as a
 * guest and give that guest a score in third place. They then press a board's button, wait until
 * the rows are filled and compare rows, stored coins and settings. Seeding has to come before the
 * game starts, and the guest's score before a board opens.
 */
#include "leaderboard/LeaderBoard.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "economy/EconomyGame.h"
#include "economy/FirebaseData.h"
#include "economy/PlayerSession.h"
#include "economy/PrefKeys.h"
#include "engine/HeadlessEngine.h"
#include "engine/net/FileAddress.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "leaderboard/LeaderBoardEntry.h"
#include "platform/ServiceFactory.h"
#include "platform/TempDir.h"
#include "platform/backend/BackendDatabase.h"
#include "platform/backend/BackendServer.h"
#include "platform/docdb/DocumentStore.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"

namespace leaderboard {
namespace {

using economy::testing::EconomyGame;
namespace backend = platform::backend;

// One texture size and what a row should do with it: show the fallback, keep the picture it has,
// or show a 300 by 300 cut.
struct PictureCase {
    const char* what;
    int width;
    int height;  // 0: no texture at all
    enum { Default, Kept, Cut } shows;
    int cutTop;  // the cut's first row from the top edge
    friend void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.what; }
};

class PictureRuleTest : public engine::testing::HeadlessEngine,
                        public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureRuleTest, CutsFromOneOneOrFallsBack) {
    const PictureCase& c = GetParam();
    std::shared_ptr<engine::Texture> texture;
    // A height of 0 leaves the pointer null, which stands for a download that gave no texture.
    if (c.height > 0) {
        const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(c.width * c.height * 4), 200);
        texture = engine_.render().TextureFromPixels(pixels.data(), c.width, c.height);
    }
    const auto fallback = std::make_shared<engine::Sprite>();
    const LeaderBoard::Picture shown = LeaderBoard::PictureFor(texture, fallback);
    // Null here means the result holds something other than a sprite, which is how "keep the
    // current picture" is told apart from a sprite to show.
    const auto* sprite = std::get_if<std::shared_ptr<engine::Sprite>>(&shown);
    switch (c.shows) {
        case PictureCase::Default:
            // The assertion leaves the test on failure, so the sprite is not dereferenced when
            // there is none.
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(*sprite, fallback);
            break;
        case PictureCase::Kept:
            EXPECT_EQ(sprite, nullptr);
            break;
        case PictureCase::Cut:
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ((*sprite)->texture, texture);
            EXPECT_EQ((*sprite)->rect.x, 1);
            // Rows count from the top, while the cut is placed one pixel in from the left and
            // bottom edges. For 320 rows the top is 320 - 300 - 1 = 19, and for 301 rows it is 0.
            EXPECT_EQ((*sprite)->rect.y, c.cutTop) << "one row above the bottom edge";
            EXPECT_EQ((*sprite)->rect.width, 300);
            EXPECT_EQ((*sprite)->rect.height, 300);
            EXPECT_EQ((*sprite)->pivot.x, 0.0f);
            EXPECT_EQ((*sprite)->pivot.y, 0.0f);
            break;
    }
}

// The cases sit on both sides of each limit. Eight rows still count as no picture and nine do not.
// A cut needs 301 pixels each way, 300 plus the one-pixel offset, so 300 columns are too few even
// with 400 rows.
INSTANTIATE_TEST_SUITE_P(Textures, PictureRuleTest,
                         ::testing::Values(PictureCase{"no texture", 0, 0, PictureCase::Default, 0},
                                           PictureCase{"eight rows", 400, 8, PictureCase::Default, 0},
                                           PictureCase{"nine rows", 400, 9, PictureCase::Kept, 0},
                                           PictureCase{"exactly 300 square", 300, 300, PictureCase::Kept, 0},
                                           PictureCase{"one column short", 300, 400, PictureCase::Kept, 0},
                                           PictureCase{"301 square", 301, 301, PictureCase::Cut, 0},
                                           PictureCase{"320 square", 320, 320, PictureCase::Cut, 19}));

// The cut is at the first space whatever follows it, so a double space changes nothing and a
// leading space gives an empty word.
TEST(FirstWordTest, IsTheNameUpToItsFirstSpace) {
    EXPECT_EQ(LeaderBoard::FirstWord("Ann Lee"), "Ann");
    EXPECT_EQ(LeaderBoard::FirstWord("Ann  Lee Park"), "Ann");
    EXPECT_EQ(LeaderBoard::FirstWord("Guest12345"), "Guest12345");
    EXPECT_EQ(LeaderBoard::FirstWord(" Lee"), "");
}

// Three players on the backend and in the document database, with a picture each in the data folder,
// and the whole game signed in beside them as a guest who has a best score of its own.
class LeaderBoardTest : public ::testing::Test {
protected:
    // What one player has in the two databases. The position in the seeded list also numbers the
    // player's device id and picture file.
    struct Seeded {
        std::string name;
        int trophies;
        int fastShot;
        std::string coins;
        std::string time;
        int pictureSide;
    };

    // Both scores fall from entry to entry, so list order is board order. The guest's later 150
    // trophies and 75 fast shots fit between the second and third entries on either board. The
    // coin amounts cover rounding up, the 1000K edge, millions and small numbers, and the
    // 300-pixel picture is one that is too small to cut.
    LeaderBoardTest() {
        Seed({{"Ann Lee", 300, 90, "1501", "0:12.34", 320},
              {"Guest12345", 200, 80, "999999", "0:20.00", 320},
              {"", 100, 70, "2000000", "0:31.00", 320},
              {"Bo Small", 90, 60, "7", "0:40.00", 300}});
    }

    // Gives the game a set date, so whether it is a payout day depends on the test and not on the
    // clock. The third-place amount is set because the guest ends up third.
    static app::GameConfig OnDay(const char* date) {
        app::GameConfig config;
        config.localDate = date;
        config.position3 = 250;
        return config;
    }
    // Writes a square, single-coloured PNG into the pictures folder and returns its path, which
    // the seeding turns into the address the game downloads from.
    std::filesystem::path Picture(const std::string& name, int side) const {
        const auto folder = dir.Path() / platform::ServiceFactory::kPicturesFolder;
        std::filesystem::create_directories(folder);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 40, 40, 255));
        auto file = folder / (name + ".png");
        EXPECT_EQ(IMG_SavePNG(surface, file.string().c_str()), 0);
        SDL_FreeSurface(surface);
        return file;
    }
    // Fills both databases in the test's folder. The accounts come first, because a player's
    // document is named after the id the backend gives on import. Both databases are local objects
    // and are closed again before a game opens the folder.
    void Seed(const std::vector<Seeded>& players) {
        backend::BackendDatabase accounts(dir.Path() / backend::BackendServer::kFileName);
        accounts.ImportPlayers(static_cast<std::int64_t>(players.size()), [&](std::int64_t index) {
            const Seeded& p = players[static_cast<std::size_t>(index)];
            return backend::BackendDatabase::ImportedPlayer{
                p.name,
                engine::AddressOfFile(Picture("p" + std::to_string(index), p.pictureSide)),
                "seeded-" + std::to_string(index),
                {{"Trophies", p.trophies}, {"FastShot", p.fastShot}}};
        });
        platform::docdb::DocumentStore documents(dir.Path() /
                                                 platform::docdb::EmbeddedDocumentDatabase::kFileName);
        for (std::size_t i = 0; i < players.size(); ++i) {
            // Signing in with the device id used for the import is how the generated player id is
            // learned.
            const auto account = accounts.SignInByDevice("seeded-" + std::to_string(i), false);
            ASSERT_TRUE(account);
            auto record = economy::FirebaseData::NewPlayer(std::nullopt, account->player.playFabId);
            record.TotalCoin = players[i].coins;
            // Trophies are kept in the account statistics and in the document, so both get the
            // same number.
            record.Trophies = players[i].trophies;
            record.Time = players[i].time;
            ASSERT_TRUE(
                documents
                    .Set("PlayerId",
                         economy::PlayerSession::DocumentIdFor(players[i].name, account->player.playFabId),
                         record.ToDocument(), platform::docdb::SetOptions::Overwrite)
                    .Ok());
        }
    }
    // Signs the game in and gives its guest a best score placing it third.
    void SignIn(EconomyGame& game) {
        ASSERT_TRUE(game.RunUntilLoaded());
        // The avatar can arrive after loading has finished, and the own row is later compared with
        // it, so it has to be there before a board opens.
        ASSERT_TRUE(game.RunUntil([&] { return game.Globals().userI != nullptr; }));
        backend::BackendDatabase accounts(dir.Path() / backend::BackendServer::kFileName);
        // The guest's id exists only once the game has signed in, so this account cannot be
        // prepared with the others.
        const auto own = accounts.FindPlayer(game.Globals().session.myPlayfabId());
        ASSERT_TRUE(own);
        // The backend is written directly, beside the running game, and the document below gets
        // the same trophies so that the two agree.
        accounts.UpdateStatistics(own->key, {{"Trophies", 150}, {"FastShot", 75}});
        game.WriteStoredPlayer({{"Trophies", platform::docdb::DocValue(150)}});
    }
    // Collects the live rows in list order, or none when the list is not in the scene. The
    // pointers belong to the board showing now, so they are fetched again after a switch.
    static std::vector<LeaderBoardEntry*> Rows(EconomyGame& game) {
        std::vector<LeaderBoardEntry*> rows;
        engine::GameObject* list = game.Engine().scene().Find("LeaderboardRows");
        if (!list) return rows;
        // A destroyed row can still be listed as a child for a while, so it is skipped and not
        // counted.
        for (engine::Transform* child : list->transform.Children())
            if (!child->gameObject().IsDestroyed())
                rows.push_back(child->gameObject().GetComponent<LeaderBoardEntry>());
        return rows;
    }
    // Opens a board and waits until every row has its values.
    std::vector<LeaderBoardEntry*> Open(EconomyGame& game, const std::string& control, std::size_t rows) {
        game.Press(control);
        EXPECT_TRUE(game.RunUntil([&] {
            const auto shown = Rows(game);
            // The number of rows alone is not enough, since rows can exist before their values
            // arrive. A level of "0" marks a row still waiting, which works because every seeded
            // player has more than 0 trophies.
            if (shown.size() != rows) return false;
            for (LeaderBoardEntry* row : shown)
                if (row->PlayerLevel->text == "0") return false;
            return true;
        })) << "the rows never filled";
        game.RunFrames(30);  // the pictures' downloads
        return Rows(game);
    }
    // Reads the stored document and not the game's own copy, so a change here proves the payment
    // was written. A missing or non-text field gives an empty string.
    std::string OwnCoins(EconomyGame& game) {
        const auto stored = game.StoredPlayer();
        const auto* coins = stored.Field("TotalCoin");
        return coins && coins->AsText() ? *coins->AsText() : "";
    }

    // Holds both databases, the pictures and the settings. Each game is a local of its test, so it
    // is gone before this folder is removed.
    platform::testing::TempDir dir;
};

TEST_F(LeaderBoardTest, FillsOneRowPerPlayerAndPaysTheOwnRowOnThePayoutDay) {
    EconomyGame game(dir.Path(), app::testing::WithoutAdverts(OnDay("2026-12-31")));
    SignIn(game);
    // Read before the board opens, because opening it on a payout day is what pays.
    const std::string before = OwnCoins(game);
    auto rows = Open(game, "LeaderboardButton", 5);
    ASSERT_EQ(rows.size(), 5u) << "fewer players than the 50 asked for give that many rows";

    EXPECT_EQ(rows[0]->userPositionText->text, "1");
    EXPECT_EQ(rows[0]->userNameText->text, "Ann");
    EXPECT_EQ(rows[0]->coins->text, "2K");
    EXPECT_EQ(rows[0]->PlayerLevel->text, "300");
    ASSERT_NE(rows[0]->userPictureImage->sprite, nullptr);
    EXPECT_EQ(rows[0]->userPictureImage->sprite->rect.width, 300) << "the downloaded picture, cut";
    EXPECT_EQ(rows[0]->userPictureImage->sprite->texture->Width(), 320);

    EXPECT_EQ(rows[1]->userNameText->text, "Guest12345");
    EXPECT_EQ(rows[1]->coins->text, "1000K");
    EXPECT_EQ(rows[1]->userPictureImage->sprite->name, "avatar_default") << "a guest keeps the template's";

    // The third row, at index 2: 150 trophies lie between 200 and 100.
    LeaderBoardEntry& own = *rows[2];
    EXPECT_EQ(own.userPositionText->text, "3");
    EXPECT_EQ(own.userNameText->text, game.Globals().session.PlayerName());
    EXPECT_TRUE(own.you->ActiveSelf());
    EXPECT_EQ(own.userPictureImage->sprite, game.Globals().userI) << "the own row shows the own avatar";
    for (std::size_t i : {0u, 1u, 3u, 4u}) EXPECT_FALSE(rows[i]->you->ActiveSelf()) << "row " << i;

    EXPECT_EQ(rows[3]->userNameText->text, "Guest") << "no display name";
    EXPECT_EQ(rows[3]->coins->text, "2M");
    EXPECT_EQ(rows[4]->userNameText->text, "Bo");
    EXPECT_EQ(rows[4]->userPictureImage->sprite->name, "avatar_default") << "a 300-pixel picture has no cut";

    // The payment is written separately from filling the rows, so it may land later and has to be
    // waited for.
    ASSERT_TRUE(game.RunUntil([&] { return OwnCoins(game) != before; }));
    EXPECT_EQ(OwnCoins(game), std::to_string(std::stoi(before) + 250));
    const auto stored = game.StoredPlayer();
    EXPECT_EQ(*stored.Field("RewardedMonth")->AsText(), "2026-12");
    // The device remembers the payment in its settings and the document remembers the month.
    EXPECT_EQ(game.Engine().settings().GetInt(economy::PrefKeys::kRewarded), 1);
    ASSERT_TRUE(game.RunUntil([&] { return game.Globals().totalCoin == OwnCoins(game); }))
        << "the balance shown follows the payment";

    // The other board: times instead of coins, and no second payment.
    rows = Open(game, "FastShotBoardButton", 5);
    // The rows were fetched anew because the switch fills the list again. The fast shot scores
    // give the same order as the trophies.
    EXPECT_EQ(rows[0]->userNameText->text, "Ann");
    EXPECT_EQ(rows[0]->Time->text, "0:12.34");
    EXPECT_FALSE(rows[0]->Coin->ActiveSelf());
    EXPECT_TRUE(rows[0]->Times->ActiveSelf());
    // The level text still shows trophies here, 300, and not the fast shot score of 90 that ranks
    // this board.
    EXPECT_EQ(rows[0]->PlayerLevel->text, "300");
    EXPECT_TRUE(rows[2]->you->ActiveSelf());
    // Leaves time for a second payment to arrive, without which the unchanged balance would prove
    // little.
    game.RunFrames(30);
    EXPECT_EQ(OwnCoins(game), std::to_string(std::stoi(before) + 250));
}

// A later day that is no payout day, with the own row shown, sets "Rewarded" back to 0 and pays nothing.
TEST_F(LeaderBoardTest, ADayThatIsNoPayoutDaySetsRewardedBack) {
    {
        // The inner block closes this store before the game opens its own on the same folder, so
        // the game starts with the key already at 1.
        engine::SettingsStore settings(dir.Path());
        settings.SetInt(economy::PrefKeys::kRewarded, 1);
    }
    EconomyGame game(dir.Path(), app::testing::WithoutAdverts(OnDay("2027-01-05")));
    SignIn(game);
    const std::string before = OwnCoins(game);
    const auto rows = Open(game, "LeaderboardButton", 5);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_TRUE(rows[2]->you->ActiveSelf());
    EXPECT_EQ(game.Engine().settings().GetInt(economy::PrefKeys::kRewarded), 0);
    EXPECT_EQ(OwnCoins(game), before);
}

// Two switches before the first board's reply: only the board shown last fills the list.
TEST_F(LeaderBoardTest, AReplyForAnEarlierSwitchIsDropped) {
    EconomyGame game(dir.Path(), app::testing::WithoutAdverts(OnDay("2027-01-05")));
    SignIn(game);
    auto rows = Open(game, "LeaderboardButton", 5);
    auto* board = game.Engine().scene().Find("Leaderboard")->GetComponent<LeaderBoard>();
    // No frame runs between the two calls, so the second switch is made before the first can be
    // answered. If the first reply were used, the list would hold extra rows or rows showing
    // coins.
    board->NewClearLeaderboard(true);
    board->NewClearLeaderboard(false);
    game.RunFrames(60);
    rows = Rows(game);
    ASSERT_EQ(rows.size(), 5u);
    // Visible times mean the row was filled for the second call, as passing false selects the
    // board that shows times.
    for (LeaderBoardEntry* row : rows) EXPECT_TRUE(row->Times->ActiveSelf()) << row->userNameText->text;
}

}  // namespace
}  // namespace leaderboard
