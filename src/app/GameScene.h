#pragma once

#include "engine/core/Math.h"

namespace engine {
class Engine;
class UrlOpener;
}  // namespace engine

namespace app {

struct GameConfig;
struct Services;

// The portrait screen every screen of the game is laid out on (the canvas's reference resolution); an
// output of another shape shows it scaled, with bars.
inline constexpr engine::Vec2 kScreenShape{720.0f, 1280.0f};

// Assembles the one game scene on the engine: the camera and background, the player piece, the pillar
// template, the controllers and the screens, with every reference the behaviours need. With
// `watchGameEnds` the player piece also carries the witness the autoplay bot reads, and the pillar
// template the roster it finds the pillars in. The services live as long as the scene.
Services& BuildGameScene(engine::Engine& engine, const GameConfig& config, bool watchGameEnds);

// The play alone, without the online services and the economy: the controllers, the world, the screens
// and the shared panels, on an empty scene. The whole game adds the rest over it; tests of play use it
// by itself, as the whole scene waits seconds of game time for its start-up.
void BuildPlayScene(engine::Engine& engine, const GameConfig& config, engine::UrlOpener& urlOpener);

}  // namespace app
