/*
 * Plays the bottle store through the running game: taps go to named objects, and results are read
 * from the cells, the global values and the stored player document. The fixture loads the game and
 * leaves the bottles tab open, which is where each test begins. Balances are set by writing the
 * stored document and having the game read it again. Purchases and reads finish some frames after
 * they are asked for, so tests wait on a condition before checking the outcome.
 */
#include <gtest/gtest.h>

#include "EconomyGame.h"
#include "economy/Inventory.h"
#include "economy/store.h"
#include "engine/core/GameObject.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Text.h"
#include "panels/ConfirmBuyPopUp.h"
#include "panels/SharedUIManager.h"
#include "platform/TempDir.h"

namespace economy::testing {
namespace {

using platform::docdb::DocValue;

// The real store screen of a loaded game, opened on the bottles tab.
class InventoryTest : public ::testing::Test {
protected:
    // The order matters: the store can be opened only once loading has finished and the overlay is
    // down. Failures here are reported with EXPECT, because ASSERT returns from the function and
    // cannot be used in a constructor.
    InventoryTest() : game(dir.Path()) {
        EXPECT_TRUE(game.RunUntilLoaded());
        game.Press("StoreButton");
        game.Press("BottlesTab");
        game.RunFrames(2);  // the cells start when they first come into view
    }

    // Writing the document alone does not change the game's own copy, so GetCoin reads it again
    // and the wait ends when the new balance has reached the global values.
    void SetCoins(const std::string& coins) {
        game.WriteStoredPlayer({{"TotalCoin", DocValue(coins)}});
        game.Assets().GetCoin();
        ASSERT_TRUE(game.RunUntil([&] { return game.Globals().totalCoin == coins; }));
    }
    Inventory& Cell(const std::string& name) {
        return *game.Engine().scene().Find(name)->GetComponent<Inventory>();
    }
    panels::ConfirmBuyPopUp& BuyPanel() { return panels::SharedUIManager::BuyPanel(); }
    // Taps until the confirmation has fully come up (its buttons take taps from then on).
    void TapUntilOffered(const std::string& cell) {
        ASSERT_TRUE(game.RunUntil(
            [&] {
                // Taps only while the panel is not showing, so a panel that is still animating is
                // left to finish rather than tapped again.
                if (!BuyPanel().Showing()) app::TapObject(game.Engine(), cell);
                return BuyPanel().CurrentShowState() == panels::ShowState::Show;
            },
            240));
    }

    // Declared before the game so that the folder exists when the game is built and is removed
    // only after the game has been destroyed.
    platform::testing::TempDir dir;
    EconomyGame game;
};

TEST_F(InventoryTest, CellsShowTheirPriceLockedAndTheStarterBottleOwnedAndSelected) {
    Inventory& starter = Cell("Cube01");
    Inventory& locked = Cell("Cube03");
    EXPECT_EQ(starter.states, Inventory::State::OPEN);
    EXPECT_TRUE(starter.currentimage->ActiveSelf());
    EXPECT_FALSE(starter.LockedImage->ActiveSelf());
    EXPECT_TRUE(starter.current_image->ActiveSelf());
    EXPECT_EQ(locked.states, Inventory::State::LOCKED);
    EXPECT_EQ(locked.price, 150);
    EXPECT_EQ(locked.thisno, 2);
    EXPECT_EQ(locked.costtext->text, "150");
    EXPECT_TRUE(locked.LockedImage->ActiveSelf());
    EXPECT_FALSE(locked.current_image->ActiveSelf());
}

// The balance must be greater than the price: 100 coins against a price of 100 bring up the
// low-balance notice instead of the confirmation. The next test buys the same bottle with 101.
TEST_F(InventoryTest, ABalanceEqualToThePriceIsNotEnough) {
    SetCoins("100");
    game.Press("Cube02");
    game.RunFrames(2);
    EXPECT_TRUE(game.Assets().Lowamount->ActiveSelf());
    EXPECT_FALSE(BuyPanel().Showing());
    game.Press("LowBalanceCoinsButton");
    EXPECT_FALSE(game.Assets().Lowamount->ActiveSelf());
    EXPECT_TRUE(game.Engine().scene().Find("Store")->GetComponent<store>()->coinsscrollview->ActiveSelf());
}

TEST_F(InventoryTest, ConfirmingBuysTheBottleAndDecliningChangesNothing) {
    SetCoins("101");
    TapUntilOffered("Cube02");
    EXPECT_EQ(BuyPanel()._messageTxt->text, "100");
    game.Press("BuyLaterButton");
    game.RunFrames(30);
    EXPECT_EQ(*game.StoredPlayer().Field("TotalCoin"), DocValue("101"));
    EXPECT_EQ(Cell("Cube02").states, Inventory::State::LOCKED);

    // Lets the declined panel go away first, so the next confirmation comes from a new tap and not
    // from the old panel.
    game.RunUntil([&] { return !BuyPanel().Showing(); }, 120);
    TapUntilOffered("Cube02");
    game.Press("BuyButton");
    // Waits for the cell to open and the overlay to drop before reading the stored document; 101
    // minus 100 leaves "1" both there and in the global values.
    ASSERT_TRUE(
        game.RunUntil([&] { return Cell("Cube02").states == Inventory::State::OPEN && !game.OverlayUp(); }));
    EXPECT_EQ(*game.StoredPlayer().Field("TotalCoin"), DocValue("1"));
    EXPECT_EQ(game.Globals().totalCoin, "1");
}

TEST_F(InventoryTest, TappingAnOwnedBottleSelectsItEverywhere) {
    SetCoins("500");
    // Buys directly, without the confirmation panel. The second argument is the zero-based cell
    // number, so 2 means Cube03, matching the cell's thisno.
    game.Assets().BuyBottle(150, 2);
    ASSERT_TRUE(
        game.RunUntil([&] { return Cell("Cube03").states == Inventory::State::OPEN && !game.OverlayUp(); }));
    game.Press("Cube03");
    EXPECT_EQ(game.Globals().currentBottle, "Cube03");
    EXPECT_EQ(game.Engine().settings().GetString("CurrentBalls"), "Cube03");
    EXPECT_TRUE(Cell("Cube03").current_image->ActiveSelf());
    EXPECT_FALSE(Cell("Cube01").current_image->ActiveSelf());
    EXPECT_FALSE(BuyPanel().Showing());
}

// The fixture left the bottles tab open, so reopening on coins shows that the last tab is not
// remembered. Closing only deactivates the screen, which is why the tabs reference stays usable
// across it.
TEST_F(InventoryTest, TheStoreAlwaysOpensOnTheCoinsTab) {
    engine::GameObject* screen = game.Engine().scene().Find("Store");
    const auto& tabs = *screen->GetComponent<store>();
    EXPECT_TRUE(tabs.ballsscrollview->ActiveSelf());
    EXPECT_TRUE(tabs.ballsselected->ActiveSelf());
    EXPECT_FALSE(tabs.coinsscrollview->ActiveSelf());
    game.Press("StoreCloseButton");
    EXPECT_FALSE(screen->ActiveSelf());
    game.Press("StoreButton");
    EXPECT_TRUE(screen->ActiveSelf());
    EXPECT_TRUE(tabs.coinsscrollview->ActiveSelf());
    EXPECT_TRUE(tabs.Coinsselected->ActiveSelf());
    EXPECT_TRUE(tabs.cointext->ActiveSelf());
    EXPECT_FALSE(tabs.ballsscrollview->ActiveSelf());
    EXPECT_FALSE(tabs.ballsselected->ActiveSelf());
    EXPECT_FALSE(tabs.balltext->ActiveSelf());
}

}  // namespace
}  // namespace economy::testing
