#pragma once

#include <memory>

#include "app/GameConfig.h"

namespace engine {
class AudioClip;
class Engine;
class GameObject;
class UrlOpener;
}  // namespace engine

namespace game {
class AudioManager;
class GameManager;
class ScoreManager;
class UIManager;
}  // namespace game

namespace monetisation {
class AdmobBanner;
}

namespace app {

// The screens built by BuildScreens, for the parts of the scene that add to them.
struct ScreenRefs {
    engine::GameObject* canvas = nullptr;    // root of the user interface (reference 720 x 1280)
    engine::GameObject* mainMenu = nullptr;  // the four screens, children of the canvas
    engine::GameObject* gameplay = nullptr;
    engine::GameObject* pause = nullptr;
    engine::GameObject* gameOver = nullptr;
    engine::GameObject* title = nullptr;        // the logo on the main menu
    engine::GameObject* titleRays = nullptr;    // the rays behind the logo
    engine::GameObject* menuButtons = nullptr;  // the row of round buttons under Play (sound switches)
    engine::GameObject* pausePanel = nullptr;   // the rounded panels of the pause and game-over screens
    engine::GameObject* gameOverPanel = nullptr;
};

struct Services;

// The controllers the screens are wired to, built first so the buttons can point at them.
struct Controllers {
    game::GameManager* gameManager = nullptr;
    game::UIManager* uiManager = nullptr;
    game::ScoreManager* scoreManager = nullptr;
    game::AudioManager* audioManager = nullptr;
    monetisation::AdmobBanner* adverts = nullptr;
    Services* services = nullptr;  // the online services, one set per scene; none for play alone
    engine::UrlOpener* urlOpener = nullptr;
    ScreenRefs screens;
};

// The world: camera with background, the player piece and the pillar template.
void BuildWorld(engine::Engine& engine, const Controllers& controllers);
// The four screens, the perfect banner and the sound buttons, wired to the controllers.
ScreenRefs BuildScreens(engine::Engine& engine, const Controllers& controllers, const GameConfig& config);
// The shared panels (pop-ups, consent, rating, loading) and the menu animations, added to the screens.
void BuildPanels(engine::Engine& engine, const Controllers& controllers, const ScreenRefs& screens,
                 const GameConfig& config);
// The advert controller's network and the full-screen advert player over everything else.
void BuildAdverts(engine::Engine& engine, const Controllers& controllers);
// The embedded online services, the sign-in and its loading overlay, the economy, the store screen, and
// the menu's coin label, store button and promotion tile.
void BuildEconomy(engine::Engine& engine, const Controllers& controllers, const ScreenRefs& screens,
                  const GameConfig& config);

}  // namespace app
