/*
 * Turns a press of Escape into a pause or a resume, depending on the game's state; in other states
 * the key does nothing.
 */
#include "app/KeyboardShortcuts.h"

#include "engine/core/Engine.h"
#include "game/UIManager.h"

namespace app {

void KeyboardShortcuts::Update() {
    if (!engine().input.GetKeyDown("escape")) return;
    if (uIManager->gameState == game::GameState::PLAYING) {
        uIManager->ShowPauseMenu();
    } else if (uIManager->gameState == game::GameState::PAUSED) {
        uIManager->HidePauseMenu();
    }
}

}  // namespace app
