// Timings of a full leaderboard of 50 rows as the screen builds it from the embedded services: every
// row's player document read and picture downloaded (a file address in the data folder) and decoded, the
// requests all issued together by the rows and answered in any order, beside the same 50 reads and 50
// pictures issued one by one, each after the last one's answer. Wall-clock time; the board's 50 players
// are made once by the operator tool's seeder under the temporary folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "admin/PlayerSeeder.h"
#include "economy/PlayerDocument.h"
#include "economy/PlayerSession.h"
#include "engine/core/Engine.h"
#include "engine/net/PictureDecoder.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "leaderboard/LeaderBoard.h"
#include "leaderboard/LeaderBoardEntry.h"
#include "platform/ServiceFactory.h"
#include "platform/backend/BackendDatabase.h"
#include "platform/backend/BackendServer.h"

namespace {

// Used for the seeding, for the query's limit and for the row count that Filled waits for, so the
// three agree. The seeded folder is kept between runs: after raising this number, delete the
// folder, or the board has fewer rows than Filled expects.
constexpr int kRows = 50;

// Seeds the folder once and reuses it in later calls and runs. The marker is written last, so a
// seeding that was cut short leaves none, and the next call clears the folder and starts again.
std::filesystem::path SeededFolder() {
    auto folder = std::filesystem::temp_directory_path() / "pillarhop-bench-leaderboard";
    const auto marker = folder / "complete";
    if (std::filesystem::exists(marker)) return folder;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    admin::PlayerSeeder(folder, 1).Seed(kRows);
    std::ofstream(marker) << "ok\n";
    return folder;
}

// The board's rows as the backend answers the screen's query.
platform::backend::GetLeaderboardResult Board(const std::filesystem::path& folder) {
    // Opened directly on the backend's file and closed again on return. Both benchmarks call this
    // before they build a BoardScene, whose services work on the same folder.
    platform::backend::BackendDatabase backend(folder / platform::backend::BackendServer::kFileName);
    platform::backend::GetLeaderboardResult result;
    for (const auto& row : backend.Leaderboard("Trophies", 0, kRows)) {
        platform::backend::PlayerLeaderboardEntry entry;
        entry.PlayFabId = row.player.playFabId;
        entry.DisplayName = row.player.displayName;
        entry.StatValue = row.value;
        entry.Position = row.position;
        entry.Profile = {row.player.playFabId, row.player.displayName, row.player.avatarUrl};
        result.Leaderboard.push_back(entry);
    }
    return result;
}

// A headless game of the embedded services over the seeded folder, with the screen's board and a row
// template of its parts.
struct BoardScene {
    // The engine has to exist before the services, because Build hands them its main-thread queue.
    // The members are initialised in the order of their declaration, not in the order of this
    // list.
    explicit BoardScene(const std::filesystem::path& folder)
        : engine(Options(folder)), services(Build(folder, engine)) {
        engine::Scene& scene = engine.scene();
        engine::GameObject& canvas = engine::MakeCanvas(scene, "Canvas");
        engine::GameObject& list = engine::MakePanel(scene, canvas, "Rows", engine::UiLayout::Stretch());
        engine::GameObject& row = scene.CreateTemplate("Row");
        engine::SetLayout(row, engine::UiLayout::At({0.5f, 1.0f}, {600.0f, 116.0f}));
        auto& entry = row.AddComponent<leaderboard::LeaderBoardEntry>();
        const auto label = [&](const char* name) {
            // The starting text "0" matters: Filled takes a level that still reads "0" for a row
            // whose document has not been answered, so a seeded player's level must show something
            // else.
            return &engine::MakeText(scene, row, name, engine::UiLayout::Centered({100.0f, 50.0f}), "0", 30);
        };
        entry.userPositionText = label("Rank");
        entry.userNameText = label("Name");
        entry.coins = label("Coins");
        entry.PlayerLevel = label("Level");
        entry.userPictureImage =
            &engine::MakeImage(scene, row, "Picture", engine::UiLayout::Centered({80.0f, 80.0f}), nullptr);
        board = &scene.CreateObject("Board").AddComponent<leaderboard::LeaderBoard>();
        board->_entryTemplate = &row;
        board->_leaderboardEntryParent = &list;
        board->db = services.documents.get();
        board->downloader = services.downloader.get();
        board->lName = "Trophies";
        // Lets the board start, so that its waiting routine is already running when the baseline
        // is counted below.
        engine.Frame(1.0f / 60.0f, false);
        // The board's own wait for a sign-in that never comes here.
        idleRoutines = engine.scene().RoutineCount();
    }
    static engine::EngineOptions Options(const std::filesystem::path& folder) {
        engine::EngineOptions options;
        options.width = 180;
        options.height = 320;
        options.dataDir = folder.string();
        return options;
    }
    // Static because it runs in the initialiser list, when the engine is complete but the rest of
    // the scene is not.
    static platform::ServiceSet Build(const std::filesystem::path& folder, engine::Engine& engine) {
        platform::ServiceSettings settings;
        settings.dataDir = folder;
        settings.assetsDir = PILLARHOP_ASSETS_DIR;
        return platform::ServiceFactory(settings).Build(engine.mainThread);
    }
    // Every row has its document's values and every picture routine has ended.
    bool Filled() {
        // Needs all three signs at once: exactly 50 children, no routine running beyond the
        // baseline, and a level other than the template's "0" in each row. The cheap counts come
        // first, so the texts are read only when both already match.
        const engine::GameObject* list = board->_leaderboardEntryParent;
        if (list->transform.Children().size() != kRows || engine.scene().RoutineCount() != idleRoutines)
            return false;
        for (const engine::Transform* child : list->transform.Children())
            if (child->gameObject().GetComponent<leaderboard::LeaderBoardEntry>()->PlayerLevel->text == "0")
                return false;
        return true;
    }

    // Must stay above services: it is then built before them and destroyed after them, so the
    // queue they were given outlives them.
    engine::Engine engine;
    platform::ServiceSet services;
    leaderboard::LeaderBoard* board = nullptr;
    // Routines running while no row is loading. Filled compares against this count rather than
    // zero, because the board's own wait never ends here.
    std::size_t idleRoutines = 0;
};

void BM_FullBoardRows(benchmark::State& state) {
    const auto folder = SeededFolder();
    const auto result = Board(folder);
    BoardScene scene(folder);
    for (auto _ : state) {
        // Clearing the last iteration's rows is not timed. The frame after the loop lets the
        // destroyed rows go: Filled wants exactly 50 children, so 50 old rows beside 50 new ones
        // would keep it false.
        state.PauseTiming();
        for (engine::Transform* child : scene.board->_leaderboardEntryParent->transform.Children())
            scene.engine.scene().Destroy(child->gameObject());
        scene.engine.Frame(1.0f / 60.0f, false);
        state.ResumeTiming();
        // The prepared answer goes straight to the board's callback, so the leaderboard query is
        // not part of the time.
        scene.board->GetLeaderboardCallback(result);
        while (!scene.Filled()) {
            scene.engine.Frame(1.0f / 60.0f, false);
            // Sleeps until an answer is queued, for at most 1 ms, instead of spinning through
            // frames. The second check avoids adding that sleep once the last row is complete.
            if (!scene.Filled()) scene.engine.mainThread.WaitForWork(std::chrono::milliseconds(1));
        }
    }
    state.SetLabel("50 rows, requests together");
}
// Real time, because much of the work is waited for: the CPU time of this thread would leave out
// those waits.
BENCHMARK(BM_FullBoardRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SameReadsOneByOne(benchmark::State& state) {
    const auto folder = SeededFolder();
    const auto result = Board(folder);
    BoardScene scene(folder);
    engine::MainThreadQueue& queue = scene.engine.mainThread;
    // Takes the flag by reference so that it sees the callback's write. The flag is a plain bool,
    // so the callbacks have to run on this thread, inside Drain. The 50 ms only limits one sleep;
    // the loop goes on until the flag is set.
    const auto wait = [&queue](const bool& done) {
        while (!done) {
            queue.WaitForWork(std::chrono::milliseconds(50));
            queue.Drain();
        }
    };
    for (auto _ : state) {
        int pictures = 0;
        for (const auto& entry : result.Leaderboard) {
            // Set by the success and the failure callback alike, so a failed read ends the wait
            // too. The callbacks hold a reference to this local, so the wait must finish before
            // the scope ends.
            bool read = false;
            scene.services.documents->Get(
                economy::PlayerDocument::kCollection,
                economy::PlayerSession::DocumentIdFor(entry.DisplayName, entry.PlayFabId),
                [&read](const auto&) { read = true; }, [&read](const auto&) { read = true; });
            wait(read);
            bool downloaded = false;
            scene.services.downloader->Get(
                entry.Profile.AvatarUrl, [&](const engine::DownloadResult& picture) {
                    std::string problem;
                    // Decoding happens inside the callback and so belongs to the measured time. A
                    // picture that fails to decode is not counted, but the flag below is still set
                    // and the loop moves on.
                    if (engine::DecodePicture(scene.engine.render(), picture.data, "row", problem))
                        ++pictures;
                    downloaded = true;
                });
            wait(downloaded);
        }
        benchmark::DoNotOptimize(pictures);
    }
    state.SetLabel("50 reads and 50 pictures, one after another");
}
BENCHMARK(BM_SameReadsOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
