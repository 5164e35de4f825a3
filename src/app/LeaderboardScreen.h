#pragma once

namespace engine {
class Engine;
class GameObject;
}  // namespace engine
namespace identity {
class PlayFabAuthentication;
}
namespace leaderboard {
class LeaderBoard;
}

namespace app {

struct GameConfig;
struct Services;
class UiKit;

// The leaderboard screen on its own canvas above the menu: a card with the two board tabs, the list of
// rows seen through a clipping frame that scrolls, the share control and the close control. Hidden
// until `LeaderboardButton` on the menu opens it.
struct LeaderboardScreen {
    engine::GameObject* root = nullptr;
    leaderboard::LeaderBoard* board = nullptr;
};

LeaderboardScreen BuildLeaderboardScreen(engine::Engine& engine, UiKit& ui, Services& services,
                                         identity::PlayFabAuthentication& auth, const GameConfig& config);

}  // namespace app
