#pragma once

namespace engine {
class Engine;
}

namespace app {

struct GameConfig;

// Assembles the one game scene on the engine: the camera and background, the player piece, the pillar
// template, the controllers and the screens, with every reference the behaviours need. With
// `watchGameEnds` the player piece also carries the witness the autoplay bot reads.
void BuildGameScene(engine::Engine& engine, const GameConfig& config, bool watchGameEnds);

}  // namespace app
