// How the game feels, each measure beside its baseline in the same run:
//   BM_DrawnFrame/<screen>  one frame drawn by the software renderer at 720 x 1280 (the menu under the
//                           consent question, the store, the play in mid-jump), beside the same frame
//                           drawn with copies only: every rectangle an upright copy of its own size,
//                           what only triangles can draw (the trail) drawn as ever
//   BM_TapLatency           over a seeded run of the bot, how many physics steps and frames after a tap's
//                           input its jump force acts, beside the first step after the input
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/GameConfig.h"
#include "app/GameScene.h"
#include "app/PointerTaps.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "game/GameManager.h"
#include "game/UIManager.h"
#include "identity/PlayFabAuthentication.h"
#include "panels/ConsentPanel.h"
#include "panels/SharedUIManager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

engine::EngineOptions Options(const std::string& folder) {
    engine::EngineOptions options;
    options.width = 720;
    options.height = 1280;
    const auto dataDir = std::filesystem::temp_directory_path() / folder;
    std::filesystem::remove_all(dataDir);
    options.dataDir = dataDir.string();
    options.seed = 7;
    return options;
}

void RunUntil(engine::Engine& engine, const std::function<bool()>& done, int limit = 3000) {
    for (int frame = 0; frame < limit && !done(); ++frame) engine.Frame(kFrame, false);
}

const panels::ConsentPanel* Consent() {
    const auto* registry = panels::SharedUIManager::Instance();
    return registry ? registry->_consentPanel : nullptr;
}

bool ConsentShown() { return Consent() && Consent()->CurrentShowState() == panels::ShowState::Show; }

bool LoadingOver() {
    const auto* auth = identity::PlayFabAuthentication::playfabauth();
    return !(auth && auth->loadingScreen && auth->loadingScreen->ActiveInHierarchy());
}

void Press(engine::Engine& engine, const std::string& name, int frames) {
    app::TapObject(engine, name);
    for (int i = 0; i < frames; ++i) engine.Frame(kFrame, false);
}

// A fresh player's first frames: the consent question over the menu and its loading overlay.
void ToConsent(engine::Engine& engine) { RunUntil(engine, ConsentShown); }

void ToMenu(engine::Engine& engine) {
    ToConsent(engine);
    Press(engine, "ConsentYesButton", 1);
    RunUntil(engine, [] { return LoadingOver() && !ConsentShown(); });
    // The logo's entrance and the rays' turn under way.
    for (int i = 0; i < 90; ++i) engine.Frame(kFrame, false);
}

void ToStore(engine::Engine& engine) {
    ToMenu(engine);
    Press(engine, "StoreButton", 60);
}

// Mid-jump: the piece high on its arc with its trail behind it.
void ToPlay(engine::Engine& engine) {
    ToMenu(engine);
    Press(engine, "PlayButton", 40);
    app::TapScreen(engine, {360.0f, 450.0f});
    for (int i = 0; i < 15; ++i) engine.Frame(kFrame, false);
}

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration draws the frame as the game does, then with copies only; the row's time is the first,
// its counters the medians of both and their ratio.
void DrawnFrame(benchmark::State& state, void (*reach)(engine::Engine&), const char* folder) {
    engine::Engine engine(Options(folder));
    app::BuildGameScene(engine, app::GameConfig{}, false);
    reach(engine);
    engine::RenderSystem& render = engine.render();
    std::vector<double> drawn;
    std::vector<double> copies;
    for (auto _ : state) {
        const double seconds = Seconds([&] { render.Render(engine); });
        render.painter().SetCopiesOnly(true);
        copies.push_back(Seconds([&] { render.Render(engine); }));
        render.painter().SetCopiesOnly(false);
        drawn.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["ms"] = Median(drawn) * 1e3;
    state.counters["copies_ms"] = Median(copies) * 1e3;
    state.counters["ratio"] = Median(drawn) / Median(copies);
}

void BM_DrawnFrame_MenuConsent(benchmark::State& state) {
    DrawnFrame(state, ToConsent, "pillarhop-bench-feel-consent");
}
void BM_DrawnFrame_Store(benchmark::State& state) {
    DrawnFrame(state, ToStore, "pillarhop-bench-feel-store");
}
void BM_DrawnFrame_Play(benchmark::State& state) { DrawnFrame(state, ToPlay, "pillarhop-bench-feel-play"); }
BENCHMARK(BM_DrawnFrame_MenuConsent)
    ->Name("BM_DrawnFrame/menu_consent")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawnFrame_Store)->Name("BM_DrawnFrame/store")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawnFrame_Play)->Name("BM_DrawnFrame/play")->UseManualTime()->Unit(benchmark::kMillisecond);

// Notes the piece's height before each physics step, so a launch can be placed in its step: a contact
// judged in the same step may stop the piece again, but not undo how far the step carried it.
class StepProbe : public engine::Cloneable<StepProbe, engine::Behaviour> {
public:
    engine::GameObject* piece = nullptr;
    std::vector<float> heights;  // this frame's, one per step

    void FixedUpdate() override { heights.push_back(piece->transform.Position().y); }
};

// A jump lifts the piece more in its first step than riding the fastest pillar does.
constexpr float kLaunchRise = 0.15f;

void BM_TapLatency(benchmark::State& state) {
    constexpr int kGames = 40;
    std::map<long long, long long> stepsLate;   // 1 = the first step after the input
    std::map<long long, long long> framesLate;  // 0 = the frame the input came in
    long long taps = 0;
    for (auto _ : state) {
        engine::Engine engine(Options("pillarhop-bench-feel-taps"));
        app::BuildGameScene(engine, app::GameConfig{}, true);
        std::ostringstream sink;
        app::AutoplayBot bot(kGames, 7, sink);
        game::GameManager* manager = nullptr;
        StepProbe* probe = nullptr;
        long long frame = 0;
        long long steps = 0;
        bool waiting = false;
        long long tapFrame = 0;
        long long tapSteps = 0;
        while (!bot.Done() && frame < 2'000'000) {
            if (!manager && game::GameManager::Instance()) {
                manager = game::GameManager::Instance();
                probe = &engine.scene().CreateObject("StepProbe").AddComponent<StepProbe>();
                probe->piece = manager->player;
            }
            bot.BeforeFrame(engine);
            if (manager && !waiting && engine.input.GetMouseButtonDown(0) &&
                manager->uIManager->gameState == game::GameState::PLAYING && !manager->inAir &&
                !manager->uIManager->IsButton()) {
                waiting = true;
                tapFrame = frame;
                tapSteps = steps;
            }
            if (probe) probe->heights.clear();
            engine.Frame(kFrame, false);
            ++frame;
            if (probe) {
                std::vector<float> heights = probe->heights;
                heights.push_back(manager->player->transform.Position().y);
                for (std::size_t i = 0; waiting && i + 1 < heights.size(); ++i) {
                    if (heights[i + 1] - heights[i] > kLaunchRise) {
                        ++stepsLate[steps + static_cast<long long>(i) + 1 - tapSteps];
                        ++framesLate[frame - 1 - tapFrame];
                        ++taps;
                        waiting = false;
                    }
                }
                steps += static_cast<long long>(probe->heights.size());
                // A tap the game did not take (a game that ended under it) is not a jump.
                if (waiting && frame - tapFrame > 10) waiting = false;
            }
            bot.AfterFrame();
        }
    }
    double meanSteps = 0.0;
    for (const auto& [late, count] : stepsLate) {
        state.counters["step" + std::to_string(late) + "_%"] = 100.0 * count / taps;
        meanSteps += static_cast<double>(late * count) / taps;
    }
    for (const auto& [late, count] : framesLate)
        state.counters["frame+" + std::to_string(late) + "_%"] = 100.0 * count / taps;
    state.counters["jumps"] = static_cast<double>(taps);
    // The first step after the input is the baseline: a ratio of 1 means every jump started there.
    state.counters["ratio"] = meanSteps;
}
BENCHMARK(BM_TapLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
