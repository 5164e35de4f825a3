// How the game feels, each measure beside its baseline in the same run:
//   BM_DrawnFrame/<screen>  one frame drawn by the software renderer at 720 x 1280 (the menu under the
//                           consent question, the store, the play in mid-jump), beside the same frame
//                           drawn with copies only: every rectangle an upright copy of its own size,
//                           what only triangles can draw (the trail) drawn as ever
//   BM_TapLatency           over a seeded run of the bot, how many physics steps and frames after a tap's
//                           input its jump force acts, beside the first step after the input
// bench_speed prints the same measures in its table.
#include <benchmark/benchmark.h>

#include <string>

#include "feel/FeelScenes.h"

namespace {

// Each iteration draws the frame as the game does, then with copies only; the row's counters are the
// medians of both and their ratio.
void DrawnFrame(benchmark::State& state, void (*reach)(engine::Engine&), const char* folder) {
    engine::Engine engine(bench::FreshOptions(folder));
    reach(engine);
    bench::DrawnFrame frame;
    for (auto _ : state) {
        frame = bench::MeasureDrawnFrame(engine, 1);
        state.SetIterationTime(frame.drawnMs / 1e3);
    }
    frame = bench::MeasureDrawnFrame(engine, 15);
    state.counters["ms"] = frame.drawnMs;
    state.counters["copies_ms"] = frame.copiesMs;
    state.counters["ratio"] = frame.drawnMs / frame.copiesMs;
}

void BM_DrawnFrame_MenuConsent(benchmark::State& state) {
    DrawnFrame(state, bench::ToConsent, "pillarhop-bench-feel-consent");
}
void BM_DrawnFrame_Store(benchmark::State& state) {
    DrawnFrame(state, bench::ToStore, "pillarhop-bench-feel-store");
}
void BM_DrawnFrame_Play(benchmark::State& state) {
    DrawnFrame(state, bench::ToPlay, "pillarhop-bench-feel-play");
}
BENCHMARK(BM_DrawnFrame_MenuConsent)
    ->Name("BM_DrawnFrame/menu_consent")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawnFrame_Store)->Name("BM_DrawnFrame/store")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawnFrame_Play)->Name("BM_DrawnFrame/play")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TapLatency(benchmark::State& state) {
    bench::TapLatency latency;
    for (auto _ : state) latency = bench::MeasureTapLatency(40);
    for (const auto& [late, count] : latency.stepsLate)
        state.counters["step" + std::to_string(late) + "_%"] = 100.0 * count / latency.taps;
    for (const auto& [late, count] : latency.framesLate)
        state.counters["frame+" + std::to_string(late) + "_%"] = 100.0 * count / latency.taps;
    state.counters["jumps"] = static_cast<double>(latency.taps);
    // The first step after the input is the baseline: a ratio of 1 means every jump started there.
    state.counters["ratio"] = latency.MeanSteps();
}
BENCHMARK(BM_TapLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
