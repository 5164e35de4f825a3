// Frame costs of the engine and the game, measured in one run:
//   BM_AutoplayFrames   headless frames per second of the bot playing (nothing drawn)
//   BM_EngineFrame      one engine frame of the game scene, nothing drawn
//   BM_BareBox2DFrame   a bare Box2D world stepping the same bodies the same number of steps a frame
//   BM_RenderFrame      drawing one frame at the reference resolution with the software renderer
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/AutoplayBot.h"
#include "app/GameConfig.h"
#include "app/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/RenderSystem.h"
#include "game/GameManager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

engine::EngineOptions Options(int width, int height) {
    engine::EngineOptions options;
    options.width = width;
    options.height = height;
    options.dataDir = (std::filesystem::temp_directory_path() / "pillarhop-bench").string();
    options.seed = 7;
    return options;
}

void BM_AutoplayFrames(benchmark::State& state) {
    engine::Engine engine(Options(720, 1280));
    app::BuildGameScene(engine, app::GameConfig{}, true);
    std::ostringstream sink;
    app::AutoplayBot bot(1 << 30, 7, sink);
    for (auto _ : state) {
        bot.BeforeFrame(engine);
        engine.Frame(kFrame, false);
        bot.AfterFrame();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutoplayFrames)->Unit(benchmark::kMicrosecond);

void BM_EngineFrame(benchmark::State& state) {
    engine::Engine engine(Options(720, 1280));
    app::BuildGameScene(engine, app::GameConfig{}, false);
    engine.Frame(kFrame, false);
    for (auto _ : state) engine.Frame(kFrame, false);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

// The same bodies as the game's opening layout: three pillars and the piece, stepped 5 times per 6
// frames like the fixed 0.02 s step under 60 frames a second.
void BM_BareBox2DFrame(benchmark::State& state) {
    b2World world(b2Vec2(0.0f, -9.81f));
    world.SetAllowSleeping(false);
    const float pillars[][2] = {{-1.5f, -1.0f}, {1.0f, 0.0f}, {3.5f, -2.0f}};
    for (const auto& p : pillars) {
        b2BodyDef def;
        def.type = b2_kinematicBody;
        def.position.Set(p[0], p[1]);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 10.0f, b2Vec2(0.0f, -10.0f), 0.0f);
        body->CreateFixture(&box, 1.0f);
    }
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(-1.5f, -0.6f);
    def.bullet = true;
    b2Body* piece = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(0.2f, 0.4f);
    piece->CreateFixture(&box, 2.03f);
    piece->SetGravityScale(3.0f);
    long long frame = 0;
    for (auto _ : state) {
        if (++frame % 6 != 0) world.Step(0.02f, 8, 3);
    }
}
BENCHMARK(BM_BareBox2DFrame)->Unit(benchmark::kMicrosecond);

void BM_RenderFrame(benchmark::State& state) {
    engine::Engine engine(Options(720, 1280));
    app::BuildGameScene(engine, app::GameConfig{}, false);
    engine.Frame(kFrame, true);
    for (auto _ : state) engine.render().Render(engine);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
