#pragma once

namespace game {

// The game's state. UIManager is its only writer; the controller and the camera read it.
enum class GameState { MENU = 0, PLAYING = 1, PAUSED = 2, GAMEOVER = 3 };

}  // namespace game
