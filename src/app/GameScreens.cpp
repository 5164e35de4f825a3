/*
 * Builds the main menu, the in-game display, the pause card and the game over card under one
 * canvas and connects them to the managers in both directions. Labels, the countdown ring and the
 * banner's animator are stored as pointers in the score, UI and game managers, while the buttons
 * call into the managers through captured pointers and references. The managers therefore have to
 * exist before BuildScreens runs. The ScreenRefs it returns hands the finished objects on to the
 * builders that come after it.
 */
#include <string>

#include "app/SceneParts.h"
#include "app/ScreenStyle.h"
#include "app/UiKit.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/AudioButton.h"
#include "game/GameManager.h"
#include "game/ScoreManager.h"
#include "game/UIManager.h"

namespace app {

namespace {

// Passes the label through UiKit::Shadowed and returns the Text itself, so a caller can keep it as
// a live label, as the score and best score do.
engine::Text& Headline(UiKit& ui, const std::string& name, engine::GameObject& parent, const Place& place,
                       const std::string& text, int size, engine::Color color = kWhite) {
    return UiKit::Shadowed(ui.Label(name, parent, place, text, size, color));
}

// Pops in (scale 0 to a little over 1 and back) and fades away after a moment.
void AddPerfectAnimation(engine::Animator& animator) {
    // The single key at scale 0 keeps the banner out of sight in the default state; without it the
    // banner would stand on the screen at its normal scale.
    engine::AnimationClip hidden;
    hidden.length = 0.01f;
    hidden.tracks.push_back(
        engine::AnimationTrack::OfTransform("", engine::TrackProperty::UniformScale, {{0.0f, 0.0f}}));
    engine::AnimationClip show;
    show.length = 1.1f;
    // The scale overshoots to 1.2 at 0.18 s, settles at 1.0 by 0.3 s, holds until 0.85 s and
    // shrinks to 0 at 1.1 s, which is also the clip's length. Ending on 0 means the last frame
    // shows nothing.
    show.tracks.push_back(engine::AnimationTrack::OfTransform(
        "", engine::TrackProperty::UniformScale,
        {{0.0f, 0.0f}, {0.18f, 1.2f}, {0.3f, 1.0f}, {0.85f, 1.0f}, {1.1f, 0.0f}}));
    // The tilt from -8 to 0 ends at 0.3 s, together with the settling of the scale, so the banner
    // is upright for the whole hold.
    show.tracks.push_back(engine::AnimationTrack::OfTransform("", engine::TrackProperty::Rotation,
                                                              {{0.0f, -8.0f}, {0.3f, 0.0f}}));
    animator.AddState("Hidden", hidden);
    animator.AddState("Show", show);
    animator.defaultState = "Hidden";
}

// Returns the menu's root and puts the button row, the title and the rays in `refs`, so later
// builders can reach them without a search by name.
engine::GameObject& BuildMainMenu(engine::Engine& engine, UiKit& ui, engine::GameObject& canvas,
                                  const Controllers& c, ScreenRefs& refs) {
    engine::GameObject& menu = ui.Stretch("MainMenu", canvas);
    // The rays share the title's centre and are larger, 820 square against 620 by 207, so they
    // show all around it.
    auto& rays = ui.Image("TitleRays", menu, {kTop, {0.0f, -300.0f}, {820.0f, 820.0f}}, "rays");
    rays.color = {1.0f, 1.0f, 1.0f, 0.35f};
    auto& title = ui.Image("Title", menu, {kTop, {0.0f, -300.0f}, {620.0f, 207.0f}}, "title");

    engine::GameObject& best = ui.Node("Best", menu, {kTop, {0.0f, -500.0f}, {360.0f, 80.0f}});
    ui.Image("BestIcon", best, {{0.0f, 0.5f}, {50.0f, 0.0f}, {76.0f, 76.0f}}, "icon_trophy");
    c.scoreManager->highScoreLabel =
        &Headline(ui, "BestLabel", best, {{0.0f, 0.5f}, {210.0f, 0.0f}, {240.0f, 80.0f}}, "0", 60, kGold);
    // Left alignment keeps the number beside the trophy however many digits it has.
    c.scoreManager->highScoreLabel->alignment = engine::TextAnchor::MiddleLeft;

    // The handler copies the manager's pointer instead of capturing `c`, which refers to a
    // Controllers value that does not outlive the build.
    ui.RoundButton("PlayButton", menu, {kCentre, {0.0f, -60.0f}, {260.0f, 260.0f}}, "icon_play",
                   [m = c.uiManager] { m->endless(); });
    Headline(ui, "Hint", menu, {kCentre, {0.0f, -250.0f}, {600.0f, 60.0f}}, "TAP TO HOP", 40);

    engine::GameObject& row = ui.Node("MenuButtons", menu, {kBottom, {0.0f, 170.0f}, {400.0f, 130.0f}});
    // Makes one sound switch. Both switches get all four sprites and the same set-up; `efx` alone
    // decides which starting icon and which click handler a switch has.
    auto addSwitch = [&](const std::string& name, float x, bool efx) {
        auto& button = ui.RoundButton(name, row, {kCentre, {x, 0.0f}, {120.0f, 120.0f}},
                                      efx ? "icon_sfx_on" : "icon_music_on", nullptr);
        auto& audioButton = button.gameObject().AddComponent<game::AudioButton>();
        audioButton.efx = efx;
        audioButton.audio = c.audioManager;
        engine::RenderSystem& render = engine.render();
        audioButton.musicOnSprite = render.LoadSprite("icon_music_on");
        audioButton.musicOffSprite = render.LoadSprite("icon_music_off");
        audioButton.efxOnSprite = render.LoadSprite("icon_sfx_on");
        audioButton.efxOffSprite = render.LoadSprite("icon_sfx_off");
        // Takes the first child of the round button to be its icon, the picture to swap when the
        // switch changes. If RoundButton put another child first, this would pick up the wrong
        // object.
        audioButton.spriteButton =
            button.gameObject().transform.Children()[0]->gameObject().GetComponent<engine::Image>();
        // Set only now because the handler calls the AudioButton, which can be added only once the
        // button's object exists; that is why the button was made with a null action.
        button.onClick = efx ? std::function<void()>([&audioButton] { audioButton.EfxButtonClicked(); })
                             : std::function<void()>([&audioButton] { audioButton.MusicButtonClicked(); });
    };
    addSwitch("MusicButton", -80.0f, false);
    addSwitch("SfxButton", 80.0f, true);
    refs.menuButtons = &row;
    refs.title = &title.gameObject();
    refs.titleRays = &rays.gameObject();
    return menu;
}

}  // namespace

// Dereferences the UI, game and score managers in `c` without a check, so they must be set before
// the call.
ScreenRefs BuildScreens(engine::Engine& engine, const Controllers& c, const GameConfig& config) {
    UiKit ui(engine);
    ScreenRefs refs;
    engine::GameObject& canvas = engine.scene().CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    refs.canvas = &canvas;
    // The button handlers below capture these references, which name the components themselves, so
    // they stay usable after `c` is gone.
    game::UIManager& screens = *c.uiManager;
    game::GameManager& manager = *c.gameManager;

    refs.mainMenu = &BuildMainMenu(engine, ui, canvas, c, refs);

    engine::GameObject& gameplay = ui.Stretch("Gameplay", canvas);
    c.scoreManager->currentScoreLabel =
        &Headline(ui, "ScoreLabel", gameplay, {kTop, {0.0f, -150.0f}, {500.0f, 160.0f}}, "0", 130);
    ui.RoundButton("PauseButton", gameplay, {kTopRight, {-80.0f, -80.0f}, {110.0f, 110.0f}}, "icon_pause",
                   [&screens] { screens.ShowPauseMenu(); });
    auto& banner =
        ui.Image("PerfectBanner", gameplay, {kTop, {0.0f, -330.0f}, {480.0f, 140.0f}}, "perfect_banner");
    manager.perfectAnimator = &banner.gameObject().AddComponent<engine::Animator>();
    AddPerfectAnimation(*manager.perfectAnimator);
    refs.gameplay = &gameplay;

    // A child of the gameplay screen, so hiding gameplay hides the pause card as well. The game
    // over screen hangs directly on the canvas and can be shown without gameplay.
    engine::GameObject& pause = ui.Stretch("Pause", gameplay);
    ui.Shade("PauseShade", pause, kDim);
    engine::GameObject& pauseCard = *ui.MakeCard("PausePanel", pause, {540.0f, 540.0f}, "PAUSED").card;
    // The three buttons are 110 high with centres 125 apart (60, -65, -190), which leaves a gap of
    // 15. The lowest ends at -245, inside the card's lower edge at -270.
    ui.TextButton("ResumeButton", pauseCard, {kCentre, {0.0f, 60.0f}, {380.0f, 110.0f}}, "button_green",
                  "RESUME", "icon_resume", [&screens] { screens.HidePauseMenu(); });
    ui.TextButton("RestartButton", pauseCard, {kCentre, {0.0f, -65.0f}, {380.0f, 110.0f}}, "button_orange",
                  "RESTART", "icon_restart", [&manager] { manager.RestartGame(); });
    ui.TextButton("HomeButton", pauseCard, {kCentre, {0.0f, -190.0f}, {380.0f, 110.0f}}, "button_blue",
                  "HOME", "icon_home", [&screens] { screens.ShowMainMenu(); });
    refs.pause = &pause;
    refs.pausePanel = &pauseCard;

    engine::GameObject& over = ui.Stretch("GameOver", canvas);
    ui.Shade("GameOverShade", over, kDim);
    engine::GameObject& card = *ui.MakeCard("GameOverPanel", over, {580.0f, 820.0f}, "GAME OVER").card;
    ui.Label("ScoreCaption", card, {kTop, {-130.0f, -150.0f}, {240.0f, 50.0f}}, "SCORE", 34, UiKit::kInk);
    ui.Label("BestCaption", card, {kTop, {130.0f, -150.0f}, {240.0f, 50.0f}}, "BEST", 34, UiKit::kInk);
    c.scoreManager->currentScoreGameOverLabel =
        &ui.Label("GameOverScore", card, {kTop, {-130.0f, -215.0f}, {240.0f, 90.0f}}, "0", 76, UiKit::kInk);
    c.scoreManager->highScoreGameOverLabel =
        &ui.Label("GameOverBest", card, {kTop, {130.0f, -215.0f}, {240.0f, 90.0f}}, "0", 76,
                  engine::Color::FromBytes(230, 150, 20));
    ui.Label("ContinueQuestion", card, {kCentre, {0.0f, 60.0f}, {480.0f, 50.0f}}, "CONTINUE?", 40,
             UiKit::kInk);
    // A faint copy of the ring in the same place and size. The coloured ring is of the Filled type
    // and can be drawn in part, so this one shows the rest of the circle.
    auto& ringBack = ui.Image("RingBack", card, {kCentre, {0.0f, -60.0f}, {180.0f, 180.0f}}, "ring");
    ringBack.color = {0.16f, 0.12f, 0.32f, 0.18f};
    auto& ring = ui.Image("CountdownRing", card, {kCentre, {0.0f, -60.0f}, {180.0f, 180.0f}}, "ring");
    ring.type = engine::ImageType::Filled;
    ring.color = engine::Color::FromBytes(255, 120, 90);
    screens.Watchads = &ring;
    screens.Watchads_Text = &ui.Label("CountdownSeconds", card, {kCentre, {0.0f, -58.0f}, {160.0f, 100.0f}},
                                      "10", 72, UiKit::kInk);
    ui.TextButton("ContinueButton", card, {kBottom, {0.0f, 210.0f}, {420.0f, 110.0f}}, "button_green",
                  "CONTINUE", "icon_video", [&screens] { screens.WatchAdsForContinue(); });
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
    // GCC 12 at -O3 reports an overlapping memcpy inside libstdc++'s _M_replace for a one-character string
    // literal; source and destination are different buffers, clang and GCC at -O2 see none.
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    // The amount is put into the text once, while the screen is built, from the same setting
    // BuildGlobals copies into the global values.
    ui.TextButton("CoinsButton", card, {kBottom, {0.0f, 85.0f}, {420.0f, 100.0f}}, "button_orange",
                  "+" + std::to_string(config.adsreward) + " COINS", "icon_video",
                  [&screens] { screens.Watchadsforcoins(); });
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    refs.gameOver = &over;
    refs.gameOverPanel = &card;

    // The UI manager gets the full-screen roots, not the cards, so switching one on or off takes
    // its shade along. The cards themselves go out only through `refs`.
    screens.mainMenuGui = refs.mainMenu;
    screens.gameplayGui = refs.gameplay;
    screens.pauseGui = refs.pause;
    screens.gameOverGui = refs.gameOver;
    return refs;
}

}  // namespace app
