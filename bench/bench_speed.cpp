// The speed of the game against what it is built on, measured in one run and printed as one table, each
// figure beside its baseline:
//
//   play frame            a headless frame of the bot playing (bot, engine and game; nothing drawn), over
//                         frames in play only and not counting the wait for the services' replies,
//                         against a bare Box2D world holding copies of the game's bodies and joints,
//                         stepped at 50 Hz (five steps in six frames of 1/60 s)
//   start-up, memory      `pillarhop --headless --frames 1` for a returning player, from start to exit,
//                         and its peak resident memory, against bare_sdl2 (opens the same headless
//                         target, loads one texture, reads a frame back)
//   drawn frames          the menu under the consent question, the store and the play in mid-jump drawn
//                         by the software renderer at 720 x 1280, against the same frame drawn with
//                         copies only
//   allocations           C++ heap allocations of the main thread in a steady frame (nothing tapped,
//                         nothing landing) of the menu, the play and the store
//   tap latency           over a seeded run of the bot, the physics step after a tap's input in which
//                         its jump force acts, against the first step after the input
//
// Each timed figure is the median of several rounds; the baseline is measured in the same rounds. The
// whole run takes well under a minute.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/GameConfig.h"
#include "app/GameScene.h"
#include "app/PointerTaps.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/storage/SettingsStore.h"
#include "feel/FeelScenes.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "game/UIManager.h"
#include "identity/PlayFabAuthentication.h"
#include "speed/BareWorld.h"
#include "speed/CountingAllocator.h"
#include "speed/MeasuredRun.h"

namespace {

using bench::kFrame;

constexpr int kRounds = 7;
constexpr int kPlayFramesPerRound = 3000;
constexpr int kCopyFrames = 60;
constexpr int kStartUpRuns = 9;
constexpr int kDrawnFrames = 31;
constexpr int kSteadyFrames = 120;
// A piece stands on a moving pillar for a little more than a second before it is carried out of view.
constexpr int kSteadyPlayFrames = 30;
constexpr int kTapGames = 40;

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// A goal is either a largest ratio to the baseline or a largest figure of the row's own.
struct Row {
    std::string measure;
    double figure;
    double baseline;   // 0: the row has none
    double goalRatio;  // 0: the goal is `goalFigure`
    double goalFigure;
    int decimals;
};

Row Ratio(std::string measure, double figure, double baseline, double goal, int decimals) {
    return {std::move(measure), figure, baseline, goal, 0.0, decimals};
}

Row Figure(std::string measure, double figure, double baseline, double goal, int decimals) {
    return {std::move(measure), figure, baseline, 0.0, goal, decimals};
}

void Print(const std::vector<Row>& rows) {
    std::printf("%-46s %10s %10s %8s %10s\n", "measure", "figure", "baseline", "ratio", "goal");
    for (const Row& row : rows) {
        const double ratio = row.baseline > 0.0 ? row.figure / row.baseline : 0.0;
        const bool met = row.goalRatio > 0.0 ? ratio <= row.goalRatio : row.figure <= row.goalFigure;
        std::printf("%-46s %10.*f ", row.measure.c_str(), row.decimals, row.figure);
        if (row.baseline > 0.0) {
            std::printf("%10.*f %7.2fx ", row.decimals, row.baseline, ratio);
        } else {
            std::printf("%10s %8s ", "-", "-");
        }
        if (row.goalRatio > 0.0) {
            std::printf("%s%7.2fx\n", met ? "<=" : "> ", row.goalRatio);
        } else {
            std::printf("%s%8.*f\n", met ? "<=" : "> ", row.decimals, row.goalFigure);
        }
    }
}

// A data folder of its own for one measure, removed afterwards.
class TempFolder {
public:
    explicit TempFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                (name + "-" + std::to_string(Clock::now().time_since_epoch().count()))) {
        std::filesystem::create_directories(path_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

engine::EngineOptions Options(const std::filesystem::path& dataDir) {
    engine::EngineOptions options;
    options.width = 720;
    options.height = 1280;
    options.dataDir = dataDir.string();
    options.seed = 7;
    return options;
}

bool Playing() { return game::GameManager::Instance()->uIManager->gameState == game::GameState::PLAYING; }

// Frames of the game, played by the bot when it is given one.
struct Session {
    engine::Engine& engine;
    app::AutoplayBot* bot = nullptr;

    void Frame() {
        if (bot) bot->BeforeFrame(engine);
        engine.Frame(kFrame, false);
        if (bot) bot->AfterFrame();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // Runs frames until `done`, at most `limit` of them; says so when `done` never came, since what is
    // measured next is then not what its row names.
    void Until(const std::function<bool()>& done, int limit, const char* what) {
        for (int i = 0; i < limit && !done(); ++i) Frame();
        if (!done()) std::fprintf(stderr, "bench_speed: never %s; a row measures something else\n", what);
    }
    // An advert on screen is no steady frame of the screen under it (it reports its progress as it
    // plays): it is closed as soon as it offers its close control, as a player would.
    void WithoutAdvert() {
        Until([this] { return !bench::TapAdvertClose(engine); }, 3000, "saw the advert closed");
        Frames(2);
    }
};

// The median per-frame time of the bot playing, over frames in play, beside a bare copy of the game's
// world stepped in the same rounds.
Row PlayFrameRow() {
    const TempFolder data("pillarhop-bench-play");
    engine::Engine engine(Options(data.Path()));
    app::BuildGameScene(engine, app::GameConfig{}, true);
    std::ostringstream sink;
    app::AutoplayBot bot(1 << 30, 7, sink);
    Session session{engine, &bot};
    // Into the second game, whose pillars have been stood on and move on their joints.
    session.Until([&] { return Playing() && !bot.Results().empty(); }, 100000, "reached a second game");
    std::vector<double> engineRounds;
    std::vector<double> bareRounds;
    for (int round = 0; round < kRounds; ++round) {
        session.Until(Playing, 100000, "got back to play");
        double spent = 0.0;
        int frames = 0;
        double bareSpent = 0.0;
        int bareFrames = 0;
        std::unique_ptr<bench::BareWorld> bare;
        while (frames < kPlayFramesPerRound) {
            const bool inPlay = Playing();
            // Replies of the services are waited for before the frame is timed. A headless frame waits
            // for them so that a seeded run repeats exactly, a frame in a window never does, and what
            // they cost (a durable write to the disk on a service's thread) is bench_services' measure.
            engine.mainThread.WaitForExpected(std::chrono::seconds(2));
            const auto start = Clock::now();
            session.Frame();
            const auto end = Clock::now();
            if (!inPlay) continue;
            ++frames;
            spent += std::chrono::duration<double, std::micro>(end - start).count();
            // A copy left alone for long drifts from the game (no taps, no landings), so the bare world
            // is copied afresh every second and times the frames after its first period, in step with
            // the game's frames and on the same load of the machine.
            const int sinceCopy = frames % kCopyFrames;
            if (sinceCopy == 0) bare = std::make_unique<bench::BareWorld>(engine.physics().World());
            if (!bare) continue;
            const auto bareStart = Clock::now();
            if (frames % 6 != 0) bare->Step();
            const auto bareEnd = Clock::now();
            if (sinceCopy < 6) continue;
            bareSpent += std::chrono::duration<double, std::micro>(bareEnd - bareStart).count();
            ++bareFrames;
        }
        engineRounds.push_back(spent / frames);
        bareRounds.push_back(bareSpent / bareFrames);
    }
    return Ratio("play frame, us (bot + engine, vs bare Box2D)", Median(engineRounds), Median(bareRounds),
                 1.5, 2);
}

std::vector<Row> StartUpRows(const std::filesystem::path& binaries) {
    const TempFolder folder("pillarhop-bench-start");
    const std::string data = folder.Path().string();
    const std::string game = (binaries / "pillarhop").string();
    const std::string bare = (binaries / "bare_sdl2").string();
    const std::string picture = std::string(PILLARHOP_ASSETS_DIR) + "/sprites/pillar.png";
    // A returning player: the first run made the player, answered nothing and left its files.
    bench::RunMeasured({game, "--headless", "--frames", "300", "--data-dir", data});
    std::vector<double> gameMs, gameMb, bareMs, bareMb;
    for (int run = 0; run < kStartUpRuns; ++run) {
        const bench::MeasuredRun g =
            bench::RunMeasured({game, "--headless", "--frames", "1", "--data-dir", data});
        const bench::MeasuredRun b = bench::RunMeasured({bare, picture});
        if (g.exitStatus != 0 || b.exitStatus != 0)
            std::fprintf(stderr, "bench_speed: a start-up run ended with status %d (game) or %d (bare)\n",
                         g.exitStatus, b.exitStatus);
        gameMs.push_back(g.milliseconds);
        gameMb.push_back(g.peakMegabytes);
        bareMs.push_back(b.milliseconds);
        bareMb.push_back(b.peakMegabytes);
    }
    return {Ratio("start-up to first frame, ms (vs bare SDL2)", Median(gameMs), Median(bareMs), 1.5, 1),
            Ratio("peak resident memory, MB (vs bare SDL2)", Median(gameMb), Median(bareMb), 1.5, 1)};
}

// The menu's and the store's goal is a time of their own; the play frame must cost no more than its
// copies-only frame.
std::vector<Row> DrawnFrameRows() {
    struct Screen {
        const char* measure;
        void (*reach)(engine::Engine&);
        const char* folder;
        double goalMs;  // 0: the goal is the copies-only frame
    };
    const Screen screens[] = {
        {"drawn menu frame with consent, ms (vs copies)", bench::ToConsent, "pillarhop-bench-speed-consent",
         4.0},
        {"drawn store frame, ms (vs copies)", bench::ToStore, "pillarhop-bench-speed-store", 4.0},
        {"drawn play frame, ms (vs copies)", bench::ToPlay, "pillarhop-bench-speed-play", 0.0},
    };
    std::vector<Row> rows;
    for (const Screen& screen : screens) {
        engine::Engine engine(bench::FreshOptions(screen.folder));
        screen.reach(engine);
        const bench::DrawnFrame frame = bench::MeasureDrawnFrame(engine, kDrawnFrames);
        rows.push_back(screen.goalMs > 0.0
                           ? Figure(screen.measure, frame.drawnMs, frame.copiesMs, screen.goalMs, 2)
                           : Ratio(screen.measure, frame.drawnMs, frame.copiesMs, 1.0, 2));
    }
    return rows;
}

// Allocations of the main thread per frame, over `frames` frames with nothing pressed.
double AllocationsPerFrame(engine::Engine& engine, int frames) {
    const bench::AllocationCount count;
    for (int i = 0; i < frames; ++i) engine.Frame(kFrame, false);
    return static_cast<double>(count.Count()) / frames;
}

std::vector<Row> AllocationRows() {
    const TempFolder data("pillarhop-bench-allocations");
    engine::Engine engine(Options(data.Path()));
    // Answered before, so the consent question does not stand over the menu.
    engine.settings().SetInt("ConsentActive", 1);
    app::BuildGameScene(engine, app::GameConfig{}, true);
    Session idle{engine};
    const auto* auth = identity::PlayFabAuthentication::playfabauth();
    idle.Until([&] { return !auth->loadingScreen->ActiveInHierarchy(); }, 3000, "left the loading screen");
    // The menu settles: the promotion tile has its clip, the animations run.
    idle.Frames(300);
    idle.WithoutAdvert();
    const double menu = AllocationsPerFrame(engine, kSteadyFrames);

    std::ostringstream sink;
    app::AutoplayBot bot(1 << 30, 7, sink);
    Session played{engine, &bot};
    game::GameManager& manager = *game::GameManager::Instance();
    const game::Player& player = *manager.player->GetComponent<game::Player>();
    // In the second game (the first warmed everything up), standing on a pillar after a landing, the
    // pillar moving, nothing tapped.
    played.Until([&] { return !bot.Results().empty() && Playing() && player.onPillar && !manager.inAir; },
                 100000, "stood on a pillar in a second game");
    idle.Frames(5);
    if (engine.scene().Find("AdvertScreen"))
        std::fprintf(stderr, "bench_speed: an advert stands over the play; its row counts the advert too\n");
    const double play = AllocationsPerFrame(engine, kSteadyPlayFrames);

    // The game ends, the menu comes back and the store opens over it.
    played.Until([] { return !Playing(); }, 20000, "ended the game");
    idle.Until([&] { return manager.uIManager->gameState == game::GameState::MENU; }, 3000,
               "came back to the menu");
    idle.Frames(300);
    app::TapObject(engine, "StoreButton");
    idle.Until([&] { return engine.scene().Find("Store") != nullptr; }, 60, "opened the store");
    idle.Frames(300);
    idle.WithoutAdvert();
    const double store = AllocationsPerFrame(engine, kSteadyFrames);
    return {Figure("allocations per steady frame, menu", menu, 0.0, 0.0, 2),
            Figure("allocations per steady frame, play", play, 0.0, 0.0, 2),
            Figure("allocations per steady frame, store", store, 0.0, 0.0, 2)};
}

// The first step after the input is the baseline: a ratio of 1 means every jump started there.
Row TapLatencyRow() {
    const bench::TapLatency latency = bench::MeasureTapLatency(kTapGames);
    return Ratio("tap to launch, mean steps (vs the first step)", latency.MeanSteps(), 1.0, 1.0, 2);
}

}  // namespace

int main() {
    const std::filesystem::path binaries = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::vector<Row> rows;
    // The child processes go first, while this process is small and forks quickly.
    for (Row& row : StartUpRows(binaries)) rows.push_back(row);
    rows.push_back(PlayFrameRow());
    for (Row& row : DrawnFrameRows()) rows.push_back(row);
    for (Row& row : AllocationRows()) rows.push_back(row);
    rows.push_back(TapLatencyRow());
    Print(rows);
    return 0;
}
