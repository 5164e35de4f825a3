#pragma once

#include "engine/core/Behaviour.h"
#include "game/GameState.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace economy {
class CoinWallet;
}
namespace panels {
class InfoDialog;
}

namespace game {

class GameManager;
class ScoreManager;

// Owns the game's state and its four screens (main menu, gameplay, pause, game over): switches them,
// pauses through the time scale, runs the continue countdown and starts the two rewarded adverts.
class UIManager : public engine::Cloneable<UIManager, engine::Behaviour> {
public:
    engine::GameObject* mainMenuGui = nullptr;
    engine::GameObject* pauseGui = nullptr;
    engine::GameObject* gameplayGui = nullptr;
    engine::GameObject* gameOverGui = nullptr;
    GameState gameState = GameState::MENU;
    engine::Image* Watchads = nullptr;
    engine::Text* Watchads_Text = nullptr;
    engine::RoutineHandle watchadend;
    float timeRemaining = 0.0f;
    float totaltime = 10.0f;

    // Set by the scene.
    GameManager* gameManager = nullptr;
    ScoreManager* scoreManager = nullptr;
    // Services of other subsystems, set by the scene.
    panels::InfoDialog* popUpPanel = nullptr;
    economy::CoinWallet* wallet = nullptr;

    void Start() override;

    void endless();
    void ShowGameplay();
    void ShowMainMenu();
    void ShowPauseMenu();
    void HidePauseMenu();
    void ShowGameOver();
    void WatchAdsForContinue();
    void Watchadsforcoins();
    engine::Routine Watchadsend();
    bool IsButton() const;

private:
    enum class Screen { MainMenu, Gameplay, GameOver };
    void ShowPanels(Screen screen);
    void ShowCountdown();
};

}  // namespace game
