/*
 * Builds the leaderboard overlay: a card with two tabs, a clipped scrolling list and a share
 * button, plus the template its rows are cloned from. The LeaderBoard component on the root
 * receives the list, the template, the scroll view and the services it works with; the tabs
 * recolour themselves and then tell it which board to show. It keeps plain pointers to the
 * services and the sign-in object, so those have to outlive it. The screen is handed back hidden,
 * with its root and board for the caller to open and use.
 */
#include "app/LeaderboardScreen.h"

#include <functional>
#include <string>

#include "app/GameConfig.h"
#include "app/ScreenStyle.h"
#include "app/Services.h"
#include "app/UiKit.h"
#include "economy/AssetsManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/AudioManager.h"
#include "leaderboard/LeaderBoard.h"
#include "leaderboard/LeaderBoardEntry.h"

namespace app {

namespace {

// Above the store (3), below the loading overlay (6).
constexpr int kLeaderboardSortingOrder = 4;
constexpr float kListWidth = 600.0f;
constexpr float kRowHeight = 116.0f;
const engine::Color kRowInk = UiKit::kInk;

// Puts the click sound in front of an action. The action is called unchecked, and an empty
// std::function would throw when the button is pressed.
std::function<void()> WithClick(std::function<void()> action) {
    return [action = std::move(action)] {
        game::PlayButtonClick();
        action();
    };
}

// Names and numbers vary in length while their boxes are fixed, so the text stays on one line and
// best fit adapts its size to the box.
engine::Text& RowLabel(UiKit& ui, const std::string& name, engine::GameObject& parent, const Place& place,
                       const std::string& text, int size, engine::TextAnchor alignment) {
    engine::Text& label = ui.Label(name, parent, place, text, size, kRowInk);
    label.alignment = alignment;
    label.bestFit = true;
    label.wrap = false;
    return label;
}

// The row every entry is cloned from: rank, picture, name, then the coins (or the time) and the best
// score, over a card that the own row's marker outlines.
// It hangs under no list: a fill clears the list of everything it holds.
engine::GameObject& BuildRowTemplate(engine::Engine& engine, UiKit& ui) {
    engine::GameObject& row = engine.scene().CreateTemplate("LeaderboardRow");
    // Anchors and pivot are all at the top centre, so a row is placed by its upper edge, measured
    // down from the top of the list.
    engine::SetLayout(row,
                      {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {kListWidth, kRowHeight}});
    auto& entry = row.AddComponent<leaderboard::LeaderBoardEntry>();
    ui.Image("RowCard", row, {kCentre, {0.0f, 0.0f}, {kListWidth - 12.0f, kRowHeight - 10.0f}}, "panel",
             true);
    // At 596 by 114 against the card's 588 by 106, the marker shows 4 units beyond the card on
    // every side.
    auto& marker = ui.Image("RowYou", row, {kCentre, {0.0f, 0.0f}, {kListWidth - 4.0f, kRowHeight - 2.0f}},
                            "button_orange", true);
    marker.color = {1.0f, 1.0f, 1.0f, 0.55f};
    entry.you = &marker.gameObject();
    // Off in the template, so a row is unmarked until its marker is switched on.
    entry.you->SetActive(false);
    // The columns are placed by their centres from the row's left edge: rank 10 to 74, picture 78
    // to 158, name 168 to 328, coins or time 330 to 470, best score 470 to 586. Widening one means
    // moving those after it, within the row's 600.
    entry.userPositionText = &RowLabel(ui, "RowRank", row, {kLeft, {42.0f, 0.0f}, {64.0f, 60.0f}}, "0", 40,
                                       engine::TextAnchor::MiddleCenter);
    auto& picture = ui.Image("RowPicture", row, {kLeft, {118.0f, 0.0f}, {80.0f, 80.0f}}, "avatar_default");
    entry.userPictureImage = &picture;
    entry.userNameText = &RowLabel(ui, "RowName", row, {kLeft, {248.0f, 0.0f}, {160.0f, 60.0f}}, "", 36,
                                   engine::TextAnchor::MiddleLeft);
    engine::GameObject& coin = ui.Node("RowCoin", row, {kLeft, {400.0f, 0.0f}, {140.0f, 60.0f}});
    ui.Image("RowCoinIcon", coin, {kLeft, {18.0f, 0.0f}, {40.0f, 40.0f}}, "icon_coin");
    entry.Coin = &coin;
    entry.coins = &RowLabel(ui, "RowCoins", coin, {kLeft, {88.0f, 0.0f}, {100.0f, 50.0f}}, "0", 32,
                            engine::TextAnchor::MiddleLeft);
    // Lies in exactly the same place as the coins, so only one of the two groups may be active at
    // a time. The template starts with the coins shown and the time hidden.
    engine::GameObject& time = ui.Node("RowTimes", row, {kLeft, {400.0f, 0.0f}, {140.0f, 60.0f}});
    ui.Image("RowTimeIcon", time, {kLeft, {18.0f, 0.0f}, {40.0f, 40.0f}}, "icon_clock");
    entry.Times = &time;
    entry.Time = &RowLabel(ui, "RowTime", time, {kLeft, {88.0f, 0.0f}, {100.0f, 50.0f}}, "", 28,
                           engine::TextAnchor::MiddleLeft);
    entry.Times->SetActive(false);
    engine::GameObject& best = ui.Node("RowBest", row, {kLeft, {528.0f, 0.0f}, {116.0f, 60.0f}});
    ui.Image("RowBestIcon", best, {kLeft, {16.0f, 0.0f}, {36.0f, 36.0f}}, "icon_trophy");
    entry.PlayerLevel = &RowLabel(ui, "RowLevel", best, {kLeft, {74.0f, 0.0f}, {76.0f, 50.0f}}, "0", 32,
                                  engine::TextAnchor::MiddleLeft);
    return row;
}

}  // namespace

LeaderboardScreen BuildLeaderboardScreen(engine::Engine& engine, UiKit& ui, Services& services,
                                         identity::PlayFabAuthentication& auth, const GameConfig& config) {
    LeaderboardScreen screen;
    engine::GameObject& canvas = engine.scene().CreateObject("LeaderboardCanvas");
    canvas.AddComponent<engine::Canvas>().sortingOrder = kLeaderboardSortingOrder;
    engine::GameObject& root = ui.Stretch("Leaderboard", canvas);
    ui.Shade("LeaderboardShade", root, kDim);
    engine::GameObject& card = *ui.MakeCard("LeaderboardPanel", root, {660.0f, 1160.0f}, "LEADERBOARD").card;
    // Closing only deactivates the root, so the board and its wiring stay in place for the next
    // opening.
    ui.RoundButton("LeaderboardCloseButton", card, {kTopRight, {-24.0f, -24.0f}, {90.0f, 90.0f}},
                   "icon_close", WithClick([&root] { root.SetActive(false); }));

    auto& board = root.AddComponent<leaderboard::LeaderBoard>();
    // The tab of the board shown is orange, the other blue.
    auto& trophies = ui.TextButton("TrophiesBoardButton", card, {kTop, {-140.0f, -140.0f}, {270.0f, 86.0f}},
                                   "button_orange", "BEST", "icon_trophy", nullptr);
    auto& fastShot = ui.TextButton("FastShotBoardButton", card, {kTop, {140.0f, -140.0f}, {270.0f, 86.0f}},
                                   "button_blue", "FASTEST", "icon_clock", nullptr);
    // Needs the faces of both tabs, so the tabs are made first without an action and wired below.
    // The handlers copy this lambda because it is a local, while the board and the renderer it
    // refers to live on after the build.
    const auto show = [&board, trophiesFace = trophies.gameObject().GetComponent<engine::Image>(),
                       fastShotFace = fastShot.gameObject().GetComponent<engine::Image>(),
                       &render = engine.render()](bool first) {
        // Both faces are set on every call, so the colours come out right whichever board was
        // shown before. Pressing the tab already shown still calls the board again.
        trophiesFace->sprite = render.LoadSprite(first ? "button_orange" : "button_blue");
        fastShotFace->sprite = render.LoadSprite(first ? "button_blue" : "button_orange");
        board.NewClearLeaderboard(first);
    };
    trophies.onClick = WithClick([show] { show(true); });
    fastShot.onClick = WithClick([show] { show(false); });

    // The frame the list is seen through: it takes the drags and the wheel and clips the rows.
    auto& frame = ui.Image("LeaderboardList", card, {kTop, {0.0f, -615.0f}, {kListWidth + 20.0f, 830.0f}},
                           "panel_header", true);
    // On the 1160 high card the frame reaches from 200 to 1030 below the top: under the tabs,
    // which end at 183, and down to the upper edge of the share button at 1160 - 130 = 1030.
    frame.color = {0.1f, 0.08f, 0.25f, 0.35f};
    frame.raycastTarget = true;
    frame.gameObject().AddComponent<engine::RectMask>();
    // Hangs from the frame's top with a margin of 10, and has no height at first because it holds
    // no rows yet.
    engine::GameObject& rows =
        engine::MakePanel(engine.scene(), frame.gameObject(), "LeaderboardRows",
                          {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -10.0f}, {kListWidth, 0.0f}});
    auto& scroll = frame.gameObject().AddComponent<engine::ScrollView>();
    // The scroll view sits on the frame and moves the rows, so the frame and its mask stay still
    // while the list slides beneath them.
    scroll.content = rows.GetComponent<engine::RectTransform>();

    ui.TextButton("ShareButton", card, {kBottom, {0.0f, 80.0f}, {360.0f, 100.0f}}, "button_green", "SHARE",
                  "icon_share", WithClick([&board] { board.Share(); }));

    board._maxResultsCount = 50;
    board._entryTemplate = &BuildRowTemplate(engine, ui);
    board._leaderboardEntryParent = &rows;
    board.defaultImage = engine.render().LoadSprite("avatar_default");
    board.scrollView = &scroll;
    board.playFabAuthentication = &auth;
    board.db = services.documents.get();
    board.downloader = services.downloader.get();
    // A configured date is parsed once here and then returned on every call, so the board's day
    // stays fixed for the whole run. With an empty setting the board keeps the `today` it came
    // with.
    if (!config.localDate.empty())
        board.today = [date = GameConfig::ParseDate(config.localDate)] { return date; };
    // The assets manager is looked up at each call and not when the screen is built, so it may be
    // created later; while there is none, the call does nothing.
    board.coinsChanged = [] {
        if (auto* assets = economy::AssetsManager::assetsManager()) assets->GetCoin();
    };
    // Hidden once everything is wired; the caller shows the screen by activating the root it gets
    // back.
    root.SetActive(false);
    screen.root = &root;
    screen.board = &board;
    return screen;
}

}  // namespace app
