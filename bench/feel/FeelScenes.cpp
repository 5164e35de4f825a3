/*
 * Drives the real game scene with simulated taps and fixed frames to reach its screens, then takes
 * timings there. The way in is a chain: the scene is built, the consent question is awaited and
 * answered, loading and any advert are waited out, and only then is the store or a game opened.
 * Waiting means testing the scene's state between frames, up to a frame limit. The tap measure
 * instead lets a bot play and finds each jump by comparing the piece's height from one physics
 * step to the next.
 */
#include "feel/FeelScenes.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/GameConfig.h"
#include "app/GameScene.h"
#include "app/PointerTaps.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "game/GameManager.h"
#include "game/UIManager.h"
#include "identity/PlayFabAuthentication.h"
#include "panels/ConsentPanel.h"
#include "panels/SharedUIManager.h"

namespace bench {

namespace {

// The condition is tested before each frame, so one that already holds costs no frame. Running out
// of frames returns just as success does; the default 3000 frames are 50 s of game time.
void RunUntil(engine::Engine& engine, const std::function<bool()>& done, int limit = 3000) {
    for (int frame = 0; frame < limit && !done(); ++frame) engine.Frame(kFrame, false);
}

const panels::ConsentPanel* Consent() {
    const auto* registry = panels::SharedUIManager::Instance();
    return registry ? registry->_consentPanel : nullptr;
}

bool ConsentShown() { return Consent() && Consent()->CurrentShowState() == panels::ShowState::Show; }

// A missing authentication object or loading screen counts as loading being over.
bool LoadingOver() {
    const auto* auth = identity::PlayFabAuthentication::playfabauth();
    return !(auth && auth->loadingScreen && auth->loadingScreen->ActiveInHierarchy());
}

void Press(engine::Engine& engine, const std::string& name, int frames) {
    app::TapObject(engine, name);
    for (int i = 0; i < frames; ++i) engine.Frame(kFrame, false);
}

// The condition does the tapping itself: it turns true once no advert is found, so with none on
// screen no waiting frame is run.
void CloseAdvert(engine::Engine& engine) {
    RunUntil(engine, [&engine] { return !TapAdvertClose(engine); });
    for (int i = 0; i < 2; ++i) engine.Frame(kFrame, false);
}

void Consented(engine::Engine& engine) {
    ToConsent(engine);
    Press(engine, "ConsentYesButton", 1);
    // The panel closing and the loading screen going are separate conditions, so both must hold in
    // the same frame.
    RunUntil(engine, [] { return LoadingOver() && !ConsentShown(); });
    // These 90 frames are 1.5 s, giving an interstitial due at the end of loading time to appear
    // before CloseAdvert looks for it.
    for (int i = 0; i < 90; ++i) engine.Frame(kFrame, false);
    CloseAdvert(engine);
}

// Takes a copy because it sorts. With an even count it picks the upper of the two middle samples:
// of 4 it returns index 2, the third smallest.
double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

// The steady clock is used because adjusting the system time does not move it.
double Milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Notes the piece's height before each physics step, so a launch can be placed in its step: a contact
// judged in the same step may stop the piece again, but not undo how far the step carried it.
class StepProbe : public engine::Cloneable<StepProbe, engine::Behaviour> {
public:
    // Must be set before the first physics step, since FixedUpdate dereferences it unchecked.
    engine::GameObject* piece = nullptr;
    std::vector<float> heights;  // this frame's, one per step

    void FixedUpdate() override { heights.push_back(piece->transform.Position().y); }
};

// A jump lifts the piece more in its first step than riding the fastest pillar does.
constexpr float kLaunchRise = 0.15f;

}  // namespace

bool TapAdvertClose(engine::Engine& engine) {
    if (!engine.scene().Find("AdvertScreen")) return false;
    // A tap is released on the next frame: one tap, or the second would land on what the advert covered
    // (the pause button).
    const engine::GameObject* close = engine.scene().Find("AdCloseButton");
    const auto* button = close ? close->GetComponent<engine::Button>() : nullptr;
    if (button && !button->IsPressed()) app::TapObject(engine, "AdCloseButton");
    // Also true while the close control is not offered yet, so a waiting caller keeps running
    // frames until the advert itself is gone.
    return true;
}

engine::EngineOptions FreshOptions(const std::string& folder) {
    engine::EngineOptions options;
    options.width = 720;
    options.height = 1280;
    const auto dataDir = std::filesystem::temp_directory_path() / folder;
    // Wipes what an earlier run left, so call this before an engine opens the folder, and give
    // engines alive together different folder names.
    std::filesystem::remove_all(dataDir);
    options.dataDir = dataDir.string();
    options.seed = 7;
    return options;
}

void ToConsent(engine::Engine& engine) {
    app::BuildGameScene(engine, app::GameConfig{}, false);
    RunUntil(engine, ConsentShown);
}

void ToMenu(engine::Engine& engine) { Consented(engine); }

void ToStore(engine::Engine& engine) {
    Consented(engine);
    Press(engine, "StoreButton", 60);
}

void ToPlay(engine::Engine& engine) {
    Consented(engine);
    Press(engine, "PlayButton", 40);
    // The advert that Play may bring has to go first, or the jump tap below would land on it.
    CloseAdvert(engine);
    app::TapScreen(engine, {360.0f, 450.0f});
    // 15 frames are a quarter of a second, which leaves the piece still in the air.
    for (int i = 0; i < 15; ++i) engine.Frame(kFrame, false);
}

DrawnFrame MeasureDrawnFrame(engine::Engine& engine, int frames) {
    engine::RenderSystem& render = engine.render();
    std::vector<double> drawn;
    std::vector<double> copies;
    // No engine frame runs between draws, so every sample shows the same state. Alternating the
    // two kinds spreads a drift in machine speed over both medians.
    for (int i = 0; i < frames; ++i) {
        drawn.push_back(Milliseconds([&] { render.Render(engine); }));
        render.painter().SetCopiesOnly(true);
        copies.push_back(Milliseconds([&] { render.Render(engine); }));
        render.painter().SetCopiesOnly(false);
    }
    return {Median(drawn), Median(copies)};
}

double TapLatency::MeanSteps() const {
    double mean = 0.0;
    // Weights each delay by its share of the taps: 3 taps at 1 step and 1 tap at 2 steps give 3/4
    // + 2/4 = 1.25. With no taps the map is empty, so nothing is divided by zero.
    for (const auto& [late, count] : stepsLate) mean += static_cast<double>(late * count) / taps;
    return mean;
}

TapLatency MeasureTapLatency(int games) {
    TapLatency result;
    engine::Engine engine(FreshOptions("pillarhop-bench-feel-taps"));
    app::BuildGameScene(engine, app::GameConfig{}, true);
    std::ostringstream sink;
    app::AutoplayBot bot(games, 7, sink);
    game::GameManager* manager = nullptr;
    StepProbe* probe = nullptr;
    long long frame = 0;
    long long steps = 0;
    bool waiting = false;
    long long tapFrame = 0;
    long long tapSteps = 0;
    // The frame cap ends the loop even if the bot never reports that it is done.
    while (!bot.Done() && frame < 2'000'000) {
        // The manager is fetched once, when it first exists, and kept, so it and its player must
        // last through all the games.
        if (!manager && game::GameManager::Instance()) {
            manager = game::GameManager::Instance();
            probe = &engine.scene().CreateObject("StepProbe").AddComponent<StepProbe>();
            probe->piece = manager->player;
        }
        bot.BeforeFrame(engine);
        // Judged after the bot's input but before the frame runs, while the state is still the one
        // the tap meets. Only a tap that can start a jump counts: game playing, piece not in the
        // air, pointer not on a button. One tap is followed at a time.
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
            // The probe notes heights before each step, so the height after the frame closes the
            // last one: n steps give n + 1 heights and n rises.
            heights.push_back(manager->player->transform.Position().y);
            for (std::size_t i = 0; waiting && i + 1 < heights.size(); ++i) {
                if (heights[i + 1] - heights[i] > kLaunchRise) {
                    // With 50 steps done before the tap, a launch in the very next step has i = 0
                    // and gives 50 + 0 + 1 - 50 = 1, even if that step falls in a later frame.
                    ++result.stepsLate[steps + static_cast<long long>(i) + 1 - tapSteps];
                    // The counter has already moved past this frame, hence the - 1: a tap in frame
                    // 100 that launches in the same frame gives 101 - 1 - 100 = 0.
                    ++result.framesLate[frame - 1 - tapFrame];
                    ++result.taps;
                    waiting = false;
                }
            }
            // Counts from the probe's own list, as the local copy holds one height more than there
            // were steps.
            steps += static_cast<long long>(probe->heights.size());
            // A tap the game did not take (a game that ended under it) is not a jump.
            if (waiting && frame - tapFrame > 10) waiting = false;
        }
        bot.AfterFrame();
    }
    return result;
}

}  // namespace bench
