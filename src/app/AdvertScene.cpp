/*
 * Builds the screen that adverts play on and wires it to its player. BuildAdverts gives the
 * AdmobBanner its network and a test for the end of loading, then makes a canvas with a cover, a
 * picture, labels and a close control. Pointers to these go to one AdvertPlayer, which also
 * receives the taps. The screen starts hidden.
 */
#include "app/SceneParts.h"
#include "app/ScreenStyle.h"
#include "app/Services.h"
#include "app/UiKit.h"
#include "economy/AssetsManager.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/AudioManager.h"
#include "identity/PlayFabAuthentication.h"
#include "monetisation/AdmobBanner.h"
#include "monetisation/AdvertPlayer.h"

namespace app {

namespace {

// Over everything, the shared panels (10) included: an advert owns the screen while it plays.
constexpr int kAdvertSortingOrder = 20;
const engine::Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};

// The game has loaded once the sign-in's overlay is gone and the player's items are in.
bool LoadingFinished() {
    // A missing singleton or loading screen counts as not finished, so the answer stays false
    // until both objects exist.
    const auto* auth = identity::PlayFabAuthentication::playfabauth();
    const auto* assets = economy::AssetsManager::assetsManager();
    return auth && auth->loadingScreen && !auth->loadingScreen->ActiveInHierarchy() && assets &&
           assets->inventoryloaded;
}

}  // namespace

// Services and adverts are dereferenced unchecked, so both must be set before this call; the audio
// manager may be null.
void BuildAdverts(engine::Engine& engine, const Controllers& controllers) {
    Services& services = *controllers.services;
    monetisation::AdmobBanner& adverts = *controllers.adverts;
    adverts.network = services.ads;
    // Hands over the function rather than its result, since loading can end long after this build.
    adverts.loadingFinished = LoadingFinished;

    UiKit ui(engine);
    engine::GameObject& canvas = engine.scene().CreateObject("AdvertCanvas");
    canvas.AddComponent<engine::Canvas>().sortingOrder = kAdvertSortingOrder;
    engine::GameObject& screen = ui.Stretch("AdvertScreen", canvas);
    // The player sits on the canvas object, not on the screen below it, because the screen is
    // switched off at the end of this function.
    auto& player = canvas.AddComponent<monetisation::AdvertPlayer>();
    // The black surround takes every tap, so none reaches the game below.
    engine::Image& cover = ui.Shade("AdvertCover", screen, kBlack);
    cover.gameObject().AddComponent<engine::Button>().targetGraphic = &cover;
    engine::Image& video =
        engine::MakeImage(engine.scene(), screen, "AdVideo", engine::UiLayout::Stretch(), nullptr, kWhite);
    // The picture keeps its proportions, so the black cover shows wherever it doesn't fill the
    // screen.
    video.preserveAspect = true;
    video.raycastTarget = true;
    auto& tap = video.gameObject().AddComponent<engine::Button>();
    tap.targetGraphic = &video;
    // Captures the player by reference; the button lives under the same canvas object that holds
    // the player.
    tap.onClick = [&player] { player.TapVideo(); };
    engine::Text& reward =
        ui.Label("AdReward", screen, {kTopLeft, {200.0f, -70.0f}, {360.0f, 80.0f}}, "", 46, kWhite);
    // Over any picture: a dark outline keeps the countdown readable.
    reward.outlineColor = engine::Color{0.0f, 0.0f, 0.0f, 0.85f};
    ui.Label("AdBadge", screen, {kBottom, {0.0f, 40.0f}, {300.0f, 50.0f}}, "ADVERTISEMENT", 28, kWhite)
        .shadowColor = kShadow;
    engine::Button& close =
        ui.RoundButton("AdCloseButton", screen, {kTopRight, {-70.0f, -70.0f}, {100.0f, 100.0f}}, "icon_close",
                       [&player] { player.Close(); });

    player.screen = &screen;
    player.video = &video;
    player.rewardLabel = &reward;
    player.closeButton = &close.gameObject();
    // Without an audio manager the player gets a null music source.
    player.music = controllers.audioManager ? controllers.audioManager->musicSource : nullptr;
    player.urlOpener = controllers.urlOpener;
    player.adScreen = services.adScreen;
    screen.SetActive(false);
}

}  // namespace app
