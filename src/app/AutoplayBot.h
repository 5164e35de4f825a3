#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/LandingPrediction.h"
#include "game/GameState.h"

namespace engine {
class Engine;
}
namespace game {
class Player;
}

namespace app {

class GameEndWitness;
class PillarRoster;

// Plays games through the pointer like a person: presses Play on the menu, taps to jump, closes each
// advert once it may. It aims each jump by predicting the arc from the scene and taps when the
// predicted landing meets a target offset drawn from a seeded spread, so it loses now and then.
//
// After a loss that offers a continue, it takes it when a rewarded video is ready: it presses the
// continue control, watches the advert to its end, closes it and plays on from the restored score. It
// takes one continue a game, as a player who would rather not watch one advert after another: the game
// offers one after every loss from the threshold on, so a bot taking them all would never end a game.
// Without a video, or after its continue, it waits out the countdown, and the game ends there.
class AutoplayBot {
public:
    static constexpr int kContinuesPerGame = 1;

    struct GameResult {
        int score = 0;
        int perfects = 0;
        std::string end;  // "side_hit", "out_of_view_top" or "out_of_view_bottom"
        long long frames = 0;
        int ads = 0;       // interstitials and rewarded videos that opened during the game
        int rewards = 0;   // rewards handed out during the game (its continue)
        int restored = 0;  // the score the game went on from after its continue; 0 without one
    };

    AutoplayBot(int games, std::uint64_t seed, std::ostream& out);

    // Before each frame: decides whether to tap. After each frame: notices landings and game ends.
    void BeforeFrame(engine::Engine& engine);
    void AfterFrame();
    bool Done() const { return static_cast<int>(results_.size()) >= games_; }
    const std::vector<GameResult>& Results() const { return results_; }
    void PrintSummary(long long frames, long long wallMs) const;

    // Spread of the aim, in world units of landing offset from the pillar's centre.
    static constexpr float kAimSpread = 0.17f;

private:
    // Finds, once, the parts of the scene read every frame.
    void Bind();
    void PlayFrame(engine::Engine& engine);
    void GameOverFrame(engine::Engine& engine);
    void DrawAim();
    // The game just lost: goes on to its continue, or ends.
    void Lost(game::GameState state, int score);
    void EndGame();
    // Adverts opened and rewards handed out so far in the run.
    static std::pair<int, int> AdvertsSoFar();

    const game::Player* player_ = nullptr;
    GameEndWitness* witness_ = nullptr;
    const PillarRoster* roster_ = nullptr;

    int games_;
    std::ostream& out_;
    std::mt19937_64 random_;
    std::vector<GameResult> results_;
    game::GameState lastState_ = game::GameState::MENU;
    int lastScore_ = 0;
    int perfects_ = 0;
    long long gameFrames_ = 0;
    long long menuFrames_ = 0;
    long long waitFrames_ = 0;
    // The game being played: how it went so far, and whether it waits on the game-over screen for its
    // continue.
    GameResult game_;
    int continues_ = 0;
    bool continuing_ = false;
    bool pressedContinue_ = false;
    long long gameOverFrames_ = 0;
    std::pair<int, int> advertsAtStart_;
    LandingPrediction landing_;
    float aim_ = 0.0f;
    float lastError_ = 0.0f;
    bool haveLastError_ = false;
};

}  // namespace app
