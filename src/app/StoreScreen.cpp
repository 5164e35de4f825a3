/*
 * Assembles the bottle store out of UiKit pieces and hands back pointers to the parts that other
 * code drives. One card holds the balance, two tab buttons and the content of both tabs, and an
 * economy::store component on the root receives the objects belonging to each tab. The low-balance
 * notice is a sibling of the store's root, while the firework is a template under the card. Click
 * handlers keep references to the screens, the assets and the scene objects, so those must live as
 * long as the buttons do.
 */
#include "app/StoreScreen.h"

#include <functional>
#include <string>

#include "app/ScreenStyle.h"
#include "app/UiKit.h"
#include "economy/AssetsManager.h"
#include "economy/Firework.h"
#include "economy/FreeBottleOffer.h"
#include "economy/Inventory.h"
#include "economy/store.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/AudioManager.h"
#include "game/UIManager.h"

namespace app {

namespace {

constexpr int kStoreSortingOrder = 3;
// Four columns take 4 * 130 + 3 * 18 = 574 units, which fits the 600 wide grid. Three rows take 3
// * 162 + 2 * 18 = 522 of its 560 height; a fourth would run over.
constexpr int kColumns = 4;
constexpr engine::Vec2 kCellSize{130.0f, 162.0f};
constexpr float kCellGap = 18.0f;
const engine::Color kPrice = engine::Color::FromBytes(230, 150, 20);

// Wraps a handler so the click sound comes before the action. The action is moved into the
// returned function and must not be empty, since calling an empty std::function throws.
std::function<void()> WithClick(std::function<void()> action) {
    return [action = std::move(action)] {
        game::PlayButtonClick();
        action();
    };
}

// Builds one bottle's cell and gives its Inventory component pointers to the parts that change
// with the bottle's state. The cell starts out looking locked: the lock and a price of 0 are
// visible, while the selection frame and the owned tick are switched off.
engine::GameObject& BuildCell(UiKit& ui, engine::GameObject& grid, int index, engine::RenderSystem& render) {
    const int column = index % kColumns;
    const int row = index / kColumns;
    // Columns are centred about the grid's middle and rows run downwards, with half a cell added
    // because elements are placed by their centre. Index 5 is column 1, row 1: x = (1 - 1.5) * 148
    // = -74 and y = -81 - 180 = -261.
    const float x = (static_cast<float>(column) - (kColumns - 1) * 0.5f) * (kCellSize.x + kCellGap);
    const float y = -kCellSize.y * 0.5f - static_cast<float>(row) * (kCellSize.y + kCellGap);
    // Indices start at 0 but bottle names are asked for from 1. The name serves both as the
    // object's name and as the bottle's sprite.
    const std::string name = BottleName(index + 1);
    auto& face = ui.Image(name, grid, {kTop, {x, y}, kCellSize}, "cell");
    // UiKit::Image switches raycasts off, so the face has to opt back in to be tappable. The
    // images laid over it stay off and let the tap through.
    face.raycastTarget = true;
    engine::GameObject& cell = face.gameObject();
    auto& button = cell.AddComponent<engine::Button>();
    button.targetGraphic = &face;
    // Just the click sound; this handler neither buys nor selects a bottle.
    button.onClick = game::PlayButtonClick;

    auto& inventory = cell.AddComponent<economy::Inventory>();
    inventory.current_image =
        &ui.Image(name + "Selected", cell, {kCentre, {0.0f, 0.0f}, kCellSize}, "cell_selected").gameObject();
    inventory.current_image->SetActive(false);
    inventory.BallImage = &ui.Image(name + "Bottle", cell, {kCentre, {0.0f, 14.0f}, {52.0f, 104.0f}}, name);
    inventory.BallImage->sprite = render.LoadSprite(name);

    // The lock, coin and price share this one parent, so switching LockedImage off hides them
    // together.
    engine::GameObject& locked = ui.Node(name + "Locked", cell, {kCentre, {0.0f, 0.0f}, kCellSize});
    ui.Image(name + "Lock", locked, {kCentre, {0.0f, 20.0f}, {60.0f, 60.0f}}, "icon_lock");
    engine::GameObject& price = ui.Node(name + "Price", locked, {kBottom, {0.0f, 24.0f}, {120.0f, 40.0f}});
    ui.Image(name + "PriceCoin", price, {{0.0f, 0.5f}, {18.0f, 0.0f}, {32.0f, 32.0f}}, "icon_coin");
    inventory.costtext =
        &ui.Label(name + "PriceLabel", price, {kCentre, {14.0f, 0.0f}, {86.0f, 40.0f}}, "0", 30, kPrice);
    inventory.LockedImage = &locked;

    inventory.currentimage =
        &ui.Image(name + "Owned", cell, {kTopRight, {-22.0f, -22.0f}, {40.0f, 40.0f}}, "icon_check")
             .gameObject();
    inventory.currentimage->SetActive(false);
    return cell;
}

// Parented to the canvas and not to the store's root, so hiding the store does not hide the
// notice, nor the reverse. It starts hidden, and both of its buttons hide it again.
engine::GameObject& BuildLowBalance(UiKit& ui, engine::GameObject& canvas, economy::store& tabs) {
    engine::GameObject& root = ui.Stretch("LowBalancePanel", canvas);
    ui.Shade("LowBalanceShade", root, kDim);
    engine::GameObject& card =
        *ui.MakeCard("LowBalanceCard", root, {540.0f, 520.0f}, "NOT ENOUGH COINS").card;
    ui.Image("LowBalanceIcon", card, {kTop, {0.0f, -175.0f}, {110.0f, 110.0f}}, "icon_coin");
    auto& message = ui.Label("LowBalanceMessage", card, {kCentre, {0.0f, -10.0f}, {440.0f, 110.0f}},
                             "Watch a video in the coins tab to earn more.", 34, UiKit::kInk);
    message.bestFit = true;
    // Capturing root and tabs by reference binds to the scene objects themselves, not to this
    // function's local names, so the handlers remain valid after it returns.
    ui.TextButton("LowBalanceCoinsButton", card, {kBottom, {0.0f, 70.0f}, {360.0f, 96.0f}}, "button_green",
                  "GET COINS", "icon_coin", WithClick([&root, &tabs] {
                      tabs.ShowCoins();
                      root.SetActive(false);
                  }));
    ui.RoundButton("LowBalanceCloseButton", card, {kTopRight, {-20.0f, -20.0f}, {84.0f, 84.0f}}, "icon_close",
                   WithClick([&root] { root.SetActive(false); }));
    root.SetActive(false);
    return root;
}

// Makes the celebration as a template, not as a live object in the scene. Raycasts are off on both
// the group and the image, so a burst shown over the store does not swallow taps.
engine::GameObject& BuildFirework(engine::Engine& engine, engine::GameObject& parent, float duration) {
    engine::GameObject& effect = engine.scene().CreateTemplate("Firework", &parent);
    auto& rect = effect.AddComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = kCentre;
    rect.sizeDelta = {420.0f, 420.0f};
    effect.AddComponent<engine::CanvasGroup>().blocksRaycasts = false;
    auto& burst = effect.AddComponent<engine::Image>();
    burst.sprite = engine.render().LoadSprite("rays");
    burst.color = {1.0f, 0.85f, 0.35f, 1.0f};
    burst.raycastTarget = false;
    effect.AddComponent<economy::Firework>().duration = duration;
    return effect;
}

}  // namespace

StoreScreen BuildStoreScreen(engine::Engine& engine, UiKit& ui, game::UIManager& screens,
                             economy::AssetsManager& assets, int adsreward) {
    StoreScreen store;
    engine::Scene& scene = engine.scene();
    engine::GameObject& canvas = scene.CreateObject("StoreCanvas");
    canvas.AddComponent<engine::Canvas>().sortingOrder = kStoreSortingOrder;

    engine::GameObject& root = ui.Stretch("Store", canvas);
    ui.Shade("StoreShade", root, kDim);
    engine::GameObject& card = *ui.MakeCard("StorePanel", root, {660.0f, 1060.0f}, "STORE").card;
    ui.RoundButton("StoreCloseButton", card, {kTopRight, {-24.0f, -24.0f}, {90.0f, 90.0f}}, "icon_close",
                   WithClick([&root] { root.SetActive(false); }));

    engine::GameObject& balance = ui.Node("StoreBalance", card, {kTop, {0.0f, -150.0f}, {300.0f, 70.0f}});
    ui.Image("StoreBalanceIcon", balance, {{0.0f, 0.5f}, {40.0f, 0.0f}, {60.0f, 60.0f}}, "icon_coin");
    store.coinLabel = &UiKit::Shadowed(
        ui.Label("StoreCoinLabel", balance, {kCentre, {30.0f, 0.0f}, {220.0f, 70.0f}}, "0", 54, kGold));

    auto& tabs = root.AddComponent<economy::store>();
    // Makes a tab button and, exactly over it, an orange copy with the same caption that marks the
    // tab as selected. The copy is returned so the store component can switch it; it is not a
    // raycast target, so the button beneath still gets the tap. Capturing everything by reference
    // is fine here because the lambda is used only during this function.
    auto tab = [&](const std::string& name, float x, const std::string& caption, const std::string& icon,
                   std::function<void()> open) {
        ui.TextButton(name, card, {kTop, {x, -245.0f}, {270.0f, 90.0f}}, "button_blue", caption, icon,
                      WithClick(std::move(open)));
        auto& mark =
            ui.Image(name + "Selected", card, {kTop, {x, -245.0f}, {270.0f, 90.0f}}, "button_orange", true);
        UiKit::Shadowed(ui.Label(name + "SelectedCaption", mark.gameObject(),
                                 {kCentre, {0.0f, 4.0f}, {250.0f, 90.0f}}, caption, 38));
        return &mark.gameObject();
    };
    // Tabs 270 wide, centred at -140 and 140, leave a gap of 10 between them.
    tabs.Coinsselected = tab("CoinsTab", -140.0f, "COINS", "icon_coin", [&tabs] { tabs.ShowCoins(); });
    tabs.ballsselected = tab("BottlesTab", 140.0f, "BOTTLES", "icon_store", [&tabs] { tabs.ShowBalls(); });

    tabs.cointext = &ui.Label("CoinsHeading", card, {kTop, {0.0f, -340.0f}, {560.0f, 60.0f}},
                              "GET MORE COINS", 38, UiKit::kInk)
                         .gameObject();
    // Both tab contents start at the same height: this list at -620 + 240 = -380 and the bottle
    // grid at -660 + 280 = -380, just under the headings, which end at -370. Keep the two in step
    // when moving either.
    engine::GameObject& coins = ui.Node("CoinsList", card, {kTop, {0.0f, -620.0f}, {580.0f, 480.0f}});
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
    // GCC 12 at -O3 reports an overlapping memcpy inside libstdc++'s _M_replace for a one-character string
    // literal; source and destination are different buffers, clang and GCC at -O2 see none.
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    // The reward is written into the caption once, at build time: an adsreward of 50 reads "+50
    // COINS" from then on.
    ui.TextButton("StoreCoinsButton", coins, {kTop, {0.0f, -60.0f}, {460.0f, 110.0f}}, "button_green",
                  "+" + std::to_string(adsreward) + " COINS", "icon_video",
                  WithClick([&screens] { screens.Watchadsforcoins(); }));
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    auto& freeBottle =
        ui.TextButton("FreeBottleButton", coins, {kTop, {0.0f, -200.0f}, {460.0f, 110.0f}}, "button_orange",
                      "FREE BOTTLE", "icon_video", WithClick([&assets] { assets.BuyBottle_ads(); }));
    // The offer sits on the list, not on the button it is given, so switching the button off
    // leaves the component's own object active.
    auto& offer = coins.AddComponent<economy::FreeBottleOffer>();
    offer.button = &freeBottle.gameObject();
    offer.assets = &assets;
    auto& note = ui.Label("CoinsNote", coins, {kTop, {0.0f, -330.0f}, {520.0f, 100.0f}},
                          "Videos pay coins, and the best players of the month earn more.", 30, UiKit::kInk);
    note.bestFit = true;
    tabs.coinsscrollview = &coins;

    tabs.balltext = &ui.Label("BottlesHeading", card, {kTop, {0.0f, -340.0f}, {560.0f, 60.0f}},
                              "TAP A BOTTLE TO WEAR IT", 38, UiKit::kInk)
                         .gameObject();
    engine::GameObject& grid = ui.Node("BottlesGrid", card, {kTop, {0.0f, -660.0f}, {600.0f, 560.0f}});
    // The order matters to users of the result: cells[i] belongs to bottle i + 1.
    for (int i = 0; i < kBottleCount; ++i) store.cells.push_back(&BuildCell(ui, grid, i, engine.render()));
    tabs.ballsscrollview = &grid;

    // The duration is copied into the template, so changing it on the assets manager later does
    // not alter this firework.
    store.firework = &BuildFirework(engine, card, assets.fireworkDuration);
    store.lowBalance = &BuildLowBalance(ui, canvas, tabs);
    // Both lists, headings and highlights are still active at this point; picking one tab is left
    // to the economy::store component that holds them.
    root.SetActive(false);
    store.root = &root;
    return store;
}

}  // namespace app
