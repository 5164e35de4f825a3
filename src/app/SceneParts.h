#pragma once

#include <memory>

#include "app/GameConfig.h"

namespace engine {
class AudioClip;
class Engine;
class GameObject;
}  // namespace engine

namespace game {
class AudioManager;
class GameManager;
class ScoreManager;
class UIManager;
}  // namespace game

namespace app {

// The controllers the screens are wired to, built first so the buttons can point at them.
struct Controllers {
    game::GameManager* gameManager = nullptr;
    game::UIManager* uiManager = nullptr;
    game::ScoreManager* scoreManager = nullptr;
    game::AudioManager* audioManager = nullptr;
};

// The world: camera with background, the player piece and the pillar template.
void BuildWorld(engine::Engine& engine, const Controllers& controllers);
// The four screens, the perfect banner and the sound buttons, wired to the controllers.
void BuildScreens(engine::Engine& engine, const Controllers& controllers, const GameConfig& config);

}  // namespace app
