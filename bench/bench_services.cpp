// Timings of the embedded online services, each a whole call as the game makes it (worker thread,
// SQLite, reply through the main-thread queue), in wall-clock time: a device sign-in, a coin
// transaction on the player document, the top-50 query of a leaderboard of 1,000,000 players, and the
// 50 rows around a player halfway down it beside the top-50 and the same rows read by skipping every
// row above them (a page of GetLeaderboard at that start, the way the board around a player was read). The
// million-player account file is built once with one bulk transaction and kept under the temporary folder
// between runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "platform/backend/BackendDatabase.h"
#include "platform/backend/BackendServer.h"
#include "platform/backend/EmbeddedGameBackend.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"

namespace {

constexpr const char* kTitle = "PILLAR";
constexpr std::int64_t kPlayers = 1'000'000;

using platform::backend::BackendDatabase;
using platform::backend::EmbeddedGameBackend;
using platform::docdb::DocMap;
using platform::docdb::DocumentSnapshot;
using platform::docdb::DocValue;
using platform::docdb::EmbeddedDocumentDatabase;
using platform::docdb::TransactionDecision;

std::filesystem::path FreshFolder(const std::string& name) {
    auto folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Runs the queue as the frame loop does until `done` holds.
template <class Done>
void Pump(engine::MainThreadQueue& queue, Done done) {
    while (!done()) {
        queue.WaitForWork(std::chrono::milliseconds(50));
        queue.Drain();
    }
}

std::filesystem::path MillionPlayerFolder() {
    auto folder = std::filesystem::temp_directory_path() / "pillarhop-bench-million";
    const auto marker = folder / "complete";
    if (std::filesystem::exists(marker)) return folder;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    BackendDatabase database(folder / platform::backend::BackendServer::kFileName);
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> score(0, 5000);
    database.ImportPlayers(kPlayers, [&](std::int64_t index) {
        return BackendDatabase::ImportedPlayer{"Guest" + std::to_string(10000 + index % 89999),
                                               "",
                                               "bench-device-" + std::to_string(index),
                                               {{"Trophies", score(random)}}};
    });
    std::ofstream(marker) << "ok\n";
    return folder;
}

void BM_DeviceSignIn(benchmark::State& state) {
    engine::MainThreadQueue queue;
    EmbeddedGameBackend backend(queue, {FreshFolder("pillarhop-bench-signin"), kTitle});
    std::int64_t device = 0;
    for (auto _ : state) {
        bool done = false;
        backend.LoginWithAndroidDeviceID(
            {kTitle, "device-" + std::to_string(device++ % 64), true, {true, false}},
            [&](const auto&) { done = true; }, [&](const auto&) { done = true; });
        Pump(queue, [&] { return done; });
    }
}
BENCHMARK(BM_DeviceSignIn)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The player's data commits with synchronous=FULL; NORMAL, the cheaper setting a power cut can undo a
// commit under, runs beside it as the baseline.
void BM_CoinTransaction(benchmark::State& state) {
    const auto synchronous = static_cast<platform::Synchronous>(state.range(0));
    state.SetLabel(synchronous == platform::Synchronous::Full ? "synchronous=FULL" : "synchronous=NORMAL");
    engine::MainThreadQueue queue;
    const auto folder = FreshFolder("pillarhop-bench-coins");
    EmbeddedDocumentDatabase::Options options{folder, PILLARHOP_ASSETS_DIR,
                                              std::vector<std::filesystem::path>{}};
    options.synchronous = synchronous;
    EmbeddedDocumentDatabase database(queue, options);
    const std::string id = "Guest12345_0123456789ABCDEF";
    bool ready = false;
    database.Set(
        "PlayerId", id, DocMap{{"TotalCoin", DocValue("0")}, {"Trophies", DocValue(0)}},
        platform::docdb::SetOptions::Overwrite, [&](const auto&) { ready = true; }, nullptr);
    Pump(queue, [&] { return ready; });
    const auto addTen = [](const DocumentSnapshot& snapshot) {
        const long long balance = std::stoll(*snapshot.Field("TotalCoin")->AsText());
        if (balance + 10 < 0) return TransactionDecision::Abort("not enough coins");
        return TransactionDecision::Update(DocMap{{"TotalCoin", DocValue(std::to_string(balance + 10))}});
    };
    for (auto _ : state) {
        bool done = false;
        database.RunTransaction(
            "PlayerId", id, addTen, [&](const auto&) { done = true; }, [&](const auto&) { done = true; });
        Pump(queue, [&] { return done; });
    }
}
BENCHMARK(BM_CoinTransaction)
    ->Arg(static_cast<int>(platform::Synchronous::Normal))
    ->Arg(static_cast<int>(platform::Synchronous::Full))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Signs in as the first of the million players; a failed sign-in ends the benchmark with its error.
void SignInAsTheFirstPlayer(EmbeddedGameBackend& backend, engine::MainThreadQueue& queue,
                            benchmark::State& state) {
    bool signedIn = false;
    backend.LoginWithAndroidDeviceID(
        {kTitle, "bench-device-0", false, {}}, [&](const auto&) { signedIn = true; },
        [&](const auto& error) {
            state.SkipWithError(error.ErrorMessage.c_str());
            signedIn = true;
        });
    Pump(queue, [&] { return signedIn; });
}

void BM_Top50OfAMillionPlayers(benchmark::State& state) {
    engine::MainThreadQueue queue;
    EmbeddedGameBackend backend(queue, {MillionPlayerFolder(), kTitle});
    SignInAsTheFirstPlayer(backend, queue, state);
    std::size_t rows = 0;
    for (auto _ : state) {
        bool done = false;
        backend.GetLeaderboard(
            {"Trophies", 0, 50, {true, true}},
            [&](const platform::backend::GetLeaderboardResult& result) {
                rows = result.Leaderboard.size();
                done = true;
            },
            [&](const auto&) { done = true; });
        Pump(queue, [&] { return done; });
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_Top50OfAMillionPlayers)->Unit(benchmark::kMicrosecond)->UseRealTime();

double MedianMs(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

void BM_BoardAroundAMidPlayer(benchmark::State& state) {
    engine::MainThreadQueue queue;
    EmbeddedGameBackend backend(queue, {MillionPlayerFolder(), kTitle});
    SignInAsTheFirstPlayer(backend, queue, state);
    // One whole call, in milliseconds; the rows it brought back are kept.
    std::vector<platform::backend::PlayerLeaderboardEntry> rows;
    auto board = [&](auto call, const auto& request) {
        const auto started = std::chrono::steady_clock::now();
        bool done = false;
        (backend.*call)(
            request,
            [&](const platform::backend::GetLeaderboardResult& result) {
                rows = result.Leaderboard;
                done = true;
            },
            [&](const auto&) { done = true; });
        Pump(queue, [&] { return done; });
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    };
    using Page = platform::backend::GetLeaderboardRequest;
    using Around = platform::backend::GetLeaderboardAroundPlayerRequest;
    constexpr int kMiddle = static_cast<int>(kPlayers / 2);
    constexpr int kRows = 50;
    board(&EmbeddedGameBackend::GetLeaderboard, Page{"Trophies", kMiddle, 1, {}});
    if (rows.empty()) {
        state.SkipWithError("no player halfway down the board");
        return;
    }
    const std::string middle = rows.front().PlayFabId;
    std::vector<double> around;
    std::vector<double> top;
    std::vector<double> skipping;
    for (auto _ : state) {
        const double ms =
            board(&EmbeddedGameBackend::GetLeaderboardAroundPlayer, Around{middle, "Trophies", kRows, {}});
        state.SetIterationTime(ms / 1e3);
        around.push_back(ms);
        top.push_back(board(&EmbeddedGameBackend::GetLeaderboard, Page{"Trophies", 0, kRows, {}}));
    }
    skipping.reserve(3);
    for (int i = 0; i < 3; ++i)
        skipping.push_back(board(&EmbeddedGameBackend::GetLeaderboard,
                                 Page{"Trophies", kMiddle - (kRows - 1) / 2, kRows, {}}));
    state.counters["around_ms"] = MedianMs(around);
    state.counters["top50_ms"] = MedianMs(top);
    state.counters["skipping_ms"] = MedianMs(skipping);
    state.counters["vs_top50"] = MedianMs(around) / MedianMs(top);
    state.counters["vs_skipping"] = MedianMs(around) / MedianMs(skipping);
}
BENCHMARK(BM_BoardAroundAMidPlayer)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
