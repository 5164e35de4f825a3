/*
 * Builds the part of the scene that deals with accounts, coins, the store and the leaderboard, and
 * wires it to the services. BuildEconomy works from the bottom up: the loading overlay comes first
 * because sign-in and the assets manager both point at it, then the sign-in components, the assets
 * manager and the store, and last the main menu's controls, which open or call what already
 * exists. The assets manager is the meeting point: it gathers the labels that the screens create
 * and becomes the wallet of the score and UI managers. Components hold plain pointers to one
 * another and into Services.
 */
#include <string>

#include "app/LeaderboardScreen.h"
#include "app/SceneParts.h"
#include "app/ScreenStyle.h"
#include "app/Services.h"
#include "app/StoreScreen.h"
#include "app/UiKit.h"
#include "economy/AssetsManager.h"
#include "economy/OurGame.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/AudioManager.h"
#include "game/ScoreManager.h"
#include "game/UIManager.h"
#include "identity/FirebaseAuth.h"
#include "identity/PlayFabAuthentication.h"
#include "identity/SignInControls.h"
#include "panels/LoadingOverlay.h"

namespace app {

namespace {

// Above the store (3), below the shared panels (10): the consent question must show over the overlay.
constexpr int kLoadingSortingOrder = 6;
// Alpha 0.92 leaves about 8 percent of the screen behind showing through.
const engine::Color kCover{0.07f, 0.05f, 0.2f, 0.92f};

// The sign-in's loading overlay: a near-opaque cover that takes every tap, a turning spinner, and a line
// for what the start-up is waiting on when a service keeps failing.
engine::GameObject& BuildLoadingScreen(engine::Engine& engine, UiKit& ui) {
    // A canvas of its own lets one sorting order place the whole overlay against the store and the
    // shared panels.
    engine::GameObject& canvas = engine.scene().CreateObject("LoadingCanvas");
    canvas.AddComponent<engine::Canvas>().sortingOrder = kLoadingSortingOrder;
    engine::GameObject& root = ui.Stretch("LoadingScreen", canvas);
    ui.Shade("LoadingCover", root, kCover);
    auto& overlay = root.AddComponent<panels::LoadingOverlay>();
    overlay.spinner =
        &ui.Image("LoadingScreenSpinner", root, {kCentre, {0.0f, 60.0f}, {150.0f, 150.0f}}, "icon_spinner")
             .gameObject();
    // The caption is not handed to the overlay component, so its text stays fixed; what changes
    // goes into the separate message label below it.
    auto& caption = ui.Label("LoadingScreenLabel", root, {kCentre, {0.0f, -70.0f}, {500.0f, 70.0f}},
                             "LOADING...", 48, kWhite);
    caption.shadowColor = kShadow;
    overlay.message =
        &ui.Label("LoadingScreenMessage", root, {kCentre, {0.0f, -170.0f}, {560.0f, 110.0f}}, "", 30, kGold);
    // The length of a message is not known here, so the text is fitted to its 560 x 110 box.
    overlay.message->bestFit = true;
    // Starts hidden. Sign-in and the assets manager both receive this root as their loading
    // screen.
    root.SetActive(false);
    return root;
}

// Returns the label and not the pill, because the caller adds it to the assets manager's list of
// coin labels. The "0" is only the text it starts with.
engine::Text& BuildCoinPill(UiKit& ui, engine::GameObject& menu) {
    engine::GameObject& pill =
        ui.Image("CoinPill", menu, {kTopRight, {-150.0f, -80.0f}, {250.0f, 84.0f}}, "panel_header", true)
            .gameObject();
    ui.Image("CoinPillIcon", pill, {kLeft, {38.0f, 0.0f}, {66.0f, 66.0f}}, "icon_coin");
    auto& label = ui.Label("CoinLabel", pill, {kCentre, {30.0f, 2.0f}, {170.0f, 80.0f}}, "0", 46, kWhite);
    label.shadowColor = kShadow;
    label.bestFit = true;
    return label;
}

// The promotion tile beside the Play button: the clip on top, the icon and the name under it; a tap
// opens the promoted game's store page.
engine::GameObject& BuildPromotionTile(UiKit& ui, engine::GameObject& menu, Services& services) {
    auto& face = ui.Image("OurGameTile", menu, {kLeft, {118.0f, -60.0f}, {212.0f, 250.0f}}, "panel", true);
    // The face has to take taps, since it is the target graphic of the button added below.
    face.raycastTarget = true;
    engine::GameObject& tile = face.gameObject();
    auto& game = tile.AddComponent<economy::OurGame>();
    game.downloader = services.downloader.get();
    game.urlOpener = services.urlOpener.get();
    auto& frame =
        ui.Image("OurGameVideoFrame", tile, {kTop, {0.0f, -74.0f}, {188.0f, 110.0f}}, "panel_header", true);
    // The frame has the same anchor and offset as the video but is 8 units wider and 9 taller (188
    // x 110 against 180 x 101), which leaves a thin dark border around the clip.
    frame.color = {0.1f, 0.08f, 0.25f, 1.0f};
    game.image = &ui.Image("OurGameVideo", tile, {kTop, {0.0f, -74.0f}, {180.0f, 101.0f}}, "panel_header");
    // The panel picture is needed only to create the image. It is dropped here, and the white tint
    // below leaves the colours of whatever is shown later unchanged.
    game.image->sprite = nullptr;
    game.image->color = {1.0f, 1.0f, 1.0f, 1.0f};
    game.appimage =
        &ui.Image("OurGameIcon", tile, {kBottom, {0.0f, 88.0f}, {76.0f, 76.0f}}, "avatar_default");
    game.gamename = &ui.Label("OurGameName", tile, {kBottom, {0.0f, 30.0f}, {190.0f, 44.0f}},
                              economy::OurGame::kPlayNow, 28, UiKit::kInk);
    game.gamename->bestFit = true;
    auto& button = tile.AddComponent<engine::Button>();
    button.targetGraphic = &face;
    // The captured component sits on the same object as the button, so the reference is good for
    // as long as the tile exists.
    button.onClick = [&game] {
        game::PlayButtonClick();
        game.Download();
    };
    return tile;
}

// Under the coin pill, where a player looks for their account: "Sign in" for a guest, "Sign out" for a
// player signed in with a social account; one of them at a time.
void BuildSignInControls(UiKit& ui, engine::GameObject& menu, identity::PlayFabAuthentication& auth) {
    // Both buttons take this one place, so showing them together would stack one on the other.
    const Place place{kTopRight, {-150.0f, -178.0f}, {250.0f, 76.0f}};
    auto& signIn = ui.TextButton("SignInButton", menu, place, "button_blue", "SIGN IN", "", [&auth] {
        game::PlayButtonClick();
        auth.LoginWithFacebook();
    });
    auto& signOut = ui.TextButton("SignOutButton", menu, place, "button_red", "SIGN OUT", "", [&auth] {
        game::PlayButtonClick();
        auth.LogOutFacebook();
    });
    // The component sits on the menu and not on a button, so that it does not depend on an object
    // it may have to switch off.
    auto& controls = menu.AddComponent<identity::SignInControls>();
    controls.auth = &auth;
    controls.signInButton = &signIn.gameObject();
    controls.signOutButton = &signOut.gameObject();
    // Neither button is right before the sign-in state is known, so both start hidden.
    signIn.gameObject().SetActive(false);
    signOut.gameObject().SetActive(false);
}

}  // namespace

// Needs the services, the UI manager and the score manager to be set in `controllers`, as they are
// used without a test. The main menu may be null: the coin pill, the store button, the promotion
// tile, the sign-in controls and the leaderboard are then left out, while the store screen and the
// wallet wiring are still made.
void BuildEconomy(engine::Engine& engine, const Controllers& controllers, const ScreenRefs& screens,
                  const GameConfig& config) {
    engine::Scene& scene = engine.scene();
    UiKit ui(engine);
    engine::GameObject& root = scene.CreateObject("Economy");
    Services* services = controllers.services;

    engine::GameObject& loading = BuildLoadingScreen(engine, ui);
    auto& auth =
        scene.CreateObject("PlayFabAuthentication", &root).AddComponent<identity::PlayFabAuthentication>();
    auth._playFabTitleId = config.titleId;
    auth.inDev = config.inDev;
    auth.DefaultAvatarUrl = services->defaultAvatarUrl;
    auth.loadingScreen = &loading;
    // Here and below, get() lends a pointer: Services keeps ownership and has to outlive the
    // components that use it.
    auth.backend = services->backend.get();
    auth.db = services->documents.get();
    auth.social = services->social.get();
    auth.downloader = services->downloader.get();
    auth.deviceId = services->device.Value();
    auth.dialog = controllers.uiManager->popUpPanel;
    // What a shared link offers: the game's store page, with the picture a new player first wears.
    auth._contentUrl = config.storeAppPagePrefix + config.packageId;
    auth._contentTitle = "Pillar Hop";
    auth._contentDescription = "Hop from pillar to pillar. How far can you get?";
    auth._pictureUrl = services->defaultAvatarUrl;
    auto& firebase = scene.CreateObject("FirebaseAuth", &root).AddComponent<identity::FirebaseAuth>();
    firebase.accounts = services->accounts.get();
    firebase.social = services->social.get();
    firebase.DefaultAvatarUrl = services->defaultAvatarUrl;
    // Linked last, once the account component has its own services, so sign-in never holds a
    // half-filled one.
    auth.firebase = &firebase;

    engine::GameObject& assetsObject = scene.CreateObject("AssetsManager", &root);
    auto& assets = assetsObject.AddComponent<economy::AssetsManager>();
    assets.db = services->documents.get();
    assets.backend = services->backend.get();
    assets.loadingScreen = &loading;
    // A function and not a copied string: the name is read at the time of the call, so one that
    // arrives after a later sign-in is seen. It refers to `auth`, which must live as long as the
    // assets manager.
    assets.socialUserName = [&auth] { return auth.FacebookUserName; };

    game::UIManager& screensManager = *controllers.uiManager;
    // The store and the assets manager need each other, so this takes two steps: the screen is
    // built with the manager, then the manager gets the widgets that the screen returns.
    const StoreScreen store = BuildStoreScreen(engine, ui, screensManager, assets, config.adsreward);
    assets.Balls = store.cells;
    assets.Lowamount = store.lowBalance;
    assets.fireworkblue = store.firework;
    assets.totalcoin.push_back(store.coinLabel);

    if (screens.mainMenu) {
        engine::GameObject& menu = *screens.mainMenu;
        assets.totalcoin.push_back(&BuildCoinPill(ui, menu));
        // The handler copies the root pointer, because `store` is a local that is gone by the time
        // of a tap.
        ui.RoundButton("StoreButton", menu, {kBottomRight, {-90.0f, 170.0f}, {120.0f, 120.0f}}, "icon_store",
                       [storeRoot = store.root] {
                           game::PlayButtonClick();
                           storeRoot->SetActive(true);
                       });
        assets.OurGameTile = &BuildPromotionTile(ui, menu, *services);
        BuildSignInControls(ui, menu, auth);
        const LeaderboardScreen board = BuildLeaderboardScreen(engine, ui, *services, auth, config);
        // Anchor 0, 0 with offset 90, 170 mirrors the store button, which stands 90 in from the
        // opposite side at the same height. The root pointer is copied for the same reason as
        // there.
        ui.RoundButton("LeaderboardButton", menu, {{0.0f, 0.0f}, {90.0f, 170.0f}, {120.0f, 120.0f}},
                       "icon_leaderboard", [boardRoot = board.root] {
                           game::PlayButtonClick();
                           boardRoot->SetActive(true);
                       });
    }

    // The managers were made before the assets manager existed, so their wallet can only be set
    // now.
    game::ScoreManager& score = *controllers.scoreManager;
    score.db = services->documents.get();
    score.backend = services->backend.get();
    score.wallet = &assets;
    // The label is optional, and the test keeps a null pointer out of the list.
    if (score.highScoreLabel) assets.Trophy_text.push_back(score.highScoreLabel);
    screensManager.wallet = &assets;
}

}  // namespace app
