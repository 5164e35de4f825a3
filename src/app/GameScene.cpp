/*
 * Builds the scene in code: objects are created, given components and then tied together by the
 * pointers gathered in a Controllers value. Both public builders run BuildPlay between BeginLoad
 * and EndLoad. It makes the global values, lets the caller add objects of its own through a
 * callback, then makes the controllers, the world, the screens and the panels. BuildGameScene uses
 * that callback for the services' holder and afterwards lays the economy and the adverts over the
 * result; BuildPlayScene passes an empty callback and stops there.
 */
#include "app/GameScene.h"

#include <functional>
#include <memory>

#include "app/GameEndWitness.h"
#include "app/KeyboardShortcuts.h"
#include "app/PillarRoster.h"
#include "app/SceneParts.h"
#include "app/Services.h"
#include "economy/GlobalValues.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "game/AudioManager.h"
#include "game/GameManager.h"
#include "game/ScoreManager.h"
#include "game/UIManager.h"
#include "monetisation/AdmobBanner.h"

namespace app {

namespace {

// BuildPlay calls this before it creates anything else, so the values are in place by the time the
// other objects are made.
void BuildGlobals(engine::Engine& engine, const GameConfig& config) {
    auto& globals = engine.scene().CreateObject("GlobalValues").AddComponent<economy::GlobalValues>();
    globals.playerrealive = config.playerrealive;
    globals.adsreward = config.adsreward;
    globals.position1 = config.position1;
    globals.position2 = config.position2;
    globals.position3 = config.position3;
    globals.position4to50 = config.position4to50;
    globals.Privacypolicy = config.privacyPolicyUrl;
}

// Effects and music get a source each on the same object, so the loop flag and the 0.6 volume set
// for the music leave the effects alone.
game::AudioManager& BuildAudio(engine::Engine& engine) {
    engine::GameObject& object = engine.scene().CreateObject("AudioManager");
    auto& effects = object.AddComponent<engine::AudioSource>();
    auto& music = object.AddComponent<engine::AudioSource>();
    music.loop = true;
    music.volume = 0.6f;
    auto& audio = object.AddComponent<game::AudioManager>();
    audio.efxSource = &effects;
    audio.musicSource = &music;
    engine::AudioDevice& device = engine.audio();
    audio.menuMusic = device.LoadStream("menu_music");
    audio.gameMusic = device.LoadStream("game_music");
    audio.buttonClick = device.LoadClip("click");
    audio.jump = device.LoadClip("jump");
    audio.hit = device.LoadClip("hit");
    audio.gameOver = device.LoadClip("gameOver");
    audio.perfect = device.LoadClip("perfect");
    return audio;
}

// When `beforeControllers` runs, only urlOpener is set in the Controllers it receives: it may fill
// in fields, but must not use a manager yet.
Controllers BuildPlay(engine::Engine& engine, const GameConfig& config, engine::UrlOpener& urlOpener,
                      const std::function<void(Controllers&)>& beforeControllers) {
    engine::Scene& scene = engine.scene();
    BuildGlobals(engine, config);
    Controllers controllers;
    controllers.urlOpener = &urlOpener;
    beforeControllers(controllers);
    controllers.audioManager = &BuildAudio(engine);
    controllers.scoreManager = &scene.CreateObject("ScoreManager").AddComponent<game::ScoreManager>();
    controllers.uiManager = &scene.CreateObject("UIManager").AddComponent<game::UIManager>();
    controllers.gameManager = &scene.CreateObject("GameManager").AddComponent<game::GameManager>();
    // The managers point at each other in both directions, so all of them have to exist before the
    // first link is made. The world and screen builders further down dereference these pointers
    // without a check.
    controllers.gameManager->uIManager = controllers.uiManager;
    controllers.gameManager->scoreManager = controllers.scoreManager;
    controllers.gameManager->audioManager = controllers.audioManager;
    controllers.uiManager->gameManager = controllers.gameManager;
    controllers.uiManager->scoreManager = controllers.scoreManager;
    controllers.adverts = &scene.CreateObject("Adverts").AddComponent<monetisation::AdmobBanner>();
    scene.CreateObject("Keyboard").AddComponent<KeyboardShortcuts>().uIManager = controllers.uiManager;
    BuildWorld(engine, controllers);
    // The panels need the references the screens return. They get them as an argument, since
    // controllers.screens is filled only after both are built.
    const ScreenRefs screens = BuildScreens(engine, controllers, config);
    BuildPanels(engine, controllers, screens, config);
    controllers.screens = screens;
    return controllers;
}
}  // namespace

Services& BuildGameScene(engine::Engine& engine, const GameConfig& config, bool watchGameEnds) {
    engine::Scene& scene = engine.scene();
    scene.BeginLoad();
    // The holder made in the callback shares ownership, which keeps the services alive, and the
    // returned reference valid, after this local pointer is gone.
    auto services = std::make_shared<Services>(engine, config);
    // The services' holder comes right after the global values, as it always has: the order objects
    // are made in is the order they start in, which a seeded run depends on.
    const Controllers controllers =
        BuildPlay(engine, config, *services->urlOpener, [&scene, &services](Controllers& made) {
            scene.CreateObject("Services").AddComponent<ServiceHost>().services = services;
            made.services = services.get();
        });
    BuildEconomy(engine, controllers, controllers.screens, config);
    BuildAdverts(engine, controllers);
    // The player and the pillar template are set by BuildWorld, so this has to come after
    // BuildPlay.
    if (watchGameEnds) {
        controllers.gameManager->player->AddComponent<GameEndWitness>();
        controllers.gameManager->obstacleTemplate->AddComponent<PillarRoster>();
    }
    scene.EndLoad();
    return *services;
}

void BuildPlayScene(engine::Engine& engine, const GameConfig& config, engine::UrlOpener& urlOpener) {
    engine.scene().BeginLoad();
    BuildPlay(engine, config, urlOpener, [](Controllers&) {});
    engine.scene().EndLoad();
}

}  // namespace app
