#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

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

// Plays games through the pointer like a person: presses Play on the menu, taps to jump, waits out the
// game-over countdown. It aims each jump by predicting the arc from the scene and taps when the
// predicted landing meets a target offset drawn from a seeded spread, so it loses now and then.
class AutoplayBot {
public:
    struct GameResult {
        int score = 0;
        int perfects = 0;
        std::string end;  // "side_hit", "out_of_view_top" or "out_of_view_bottom"
        long long frames = 0;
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
    void DrawAim();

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
    float aim_ = 0.0f;
    float lastError_ = 0.0f;
    bool haveLastError_ = false;
};

}  // namespace app
