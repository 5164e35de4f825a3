// How steadily the game keeps its frame rate in a window: the game as it runs on a desktop (a real
// window on the display in $DISPLAY, the renderer SDL picks for it, the real clock, the frame pacer), a
// fresh player answering the consent question, a while on the menu, the store opened and closed, then
// the seeded bot playing two games with their game-over screens and adverts. Prints, for each screen, the
// frames drawn, the frames per second, the median and the longest time between frame starts and how
// many took over 20 ms, beside the goal of 60 frames a second with none over 20 ms.
//
//   xvfb-run -a -s "-screen 0 720x1280x24" build/release/bench_window
//
// The start-up's loading screen is shown on its own line: its first frames decode the pictures they
// draw.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/GameConfig.h"
#include "app/GameScene.h"
#include "app/PointerTaps.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePacer.h"
#include "game/GameManager.h"
#include "game/UIManager.h"
#include "identity/PlayFabAuthentication.h"
#include "panels/ConsentPanel.h"
#include "panels/SharedUIManager.h"

namespace {

constexpr int kGames = 2;
constexpr int kMenuFrames = 180;
constexpr int kStoreFrames = 240;
constexpr int kFrameLimit = 20000;
constexpr double kSlowMs = 20.0;

// The screen a frame showed, by what stands on top.
std::string ScreenOf(engine::Engine& engine) {
    if (engine.scene().Find("AdvertScreen")) return "advert";
    if (engine.scene().Find("Store")) return "store";
    if (identity::PlayFabAuthentication::playfabauth()->loadingScreen->ActiveInHierarchy()) return "loading";
    switch (game::GameManager::Instance()->uIManager->gameState) {
        case game::GameState::PLAYING:
            return "play";
        case game::GameState::GAMEOVER:
            return "game over";
        default:
            return "menu";
    }
}

void Report(const std::map<std::string, std::vector<double>>& intervals) {
    std::printf("%-10s %7s %7s %9s %9s %9s   goal: 60 fps, none over %.0f ms\n", "screen", "frames", "fps",
                "median ms", "worst ms", "over 20", kSlowMs);
    for (const char* screen : {"loading", "menu", "store", "play", "game over", "advert"}) {
        const auto found = intervals.find(screen);
        if (found == intervals.end()) continue;
        std::vector<double> ms = found->second;
        std::sort(ms.begin(), ms.end());
        double total = 0.0;
        for (const double m : ms) total += m;
        const auto slow = std::count_if(ms.begin(), ms.end(), [](double m) { return m > kSlowMs; });
        std::printf("%-10s %7zu %7.1f %9.2f %9.2f %9td\n", screen, ms.size(), 1000.0 * ms.size() / total,
                    ms[ms.size() / 2], ms.back(), slow);
    }
}

}  // namespace

int main() {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr,
                     "bench_window: no display; run it under xvfb-run -a -s \"-screen 0 720x1280x24\"\n");
        return 2;
    }
    const auto data = std::filesystem::temp_directory_path() /
                      ("pillarhop-bench-window-" +
                       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    engine::EngineOptions options;
    options.width = 720;
    options.height = 1280;
    options.dataDir = data.string();
    options.seed = 7;
    int status = 0;
    {
        engine::Engine engine(options);
        app::BuildGameScene(engine, app::GameConfig{}, true);
        std::ostringstream lines;
        app::AutoplayBot bot(kGames, 7, lines);
        engine::FramePacer pacer;
        std::map<std::string, std::vector<double>> intervals;
        std::string shown = ScreenOf(engine);
        int menuFrames = 0;
        int storeFrames = 0;
        bool storeVisited = false;
        for (int frame = 0; frame < kFrameLimit && !bot.Done() && !engine.QuitRequested(); ++frame) {
            if (!engine.PollEvents()) break;
            const float seconds = pacer.BeginFrame();
            if (frame > 0) intervals[shown].push_back(seconds * 1000.0);
            // The store is visited from the menu before the bot starts playing. Before that the bot only
            // answers the consent question and closes adverts, as a person would.
            const bool onMenu = shown == "menu";
            const auto* shared = panels::SharedUIManager::Instance();
            const bool asked = shared && shared->_consentPanel && shared->_consentPanel->Showing();
            if (!storeVisited && onMenu && !asked && ++menuFrames == kMenuFrames)
                app::TapObject(engine, "StoreButton");
            if (!storeVisited && shown == "store" && ++storeFrames == kStoreFrames) {
                app::TapObject(engine, "StoreCloseButton");
                storeVisited = true;
            }
            const bool botPlays = storeVisited || asked || shown == "loading" || shown == "advert";
            if (botPlays) bot.BeforeFrame(engine);
            engine.Frame(seconds, true);
            if (botPlays) bot.AfterFrame();
            shown = ScreenOf(engine);
            pacer.WaitForNextFrame(engine.time.targetFrameRate);
        }
        if (!bot.Done()) {
            std::fprintf(stderr, "bench_window: the bot did not finish its games\n");
            status = 1;
        }
        Report(intervals);
    }
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    return status;
}
