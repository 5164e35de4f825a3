// The cost of an advert on screen at the reference resolution, measured in one run:
//   BM_AdvertFrame     one engine frame with the full-screen advert player playing a shipped advert:
//                      its clip decoded on the stream's worker, the picture uploaded and everything drawn
//   BM_ClipDecodeOnly  the same clip decoded and converted to RGBA by FFmpeg alone, one picture each time,
//                      the baseline beside it
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "engine/video/VideoDecoder.h"
#include "monetisation/AdvertPlayer.h"
#include "platform/ads/AdScreen.h"
#include "platform/ads/HouseAdNetwork.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const std::filesystem::path kAssets = PILLARHOP_ASSETS_DIR;

// Reads the whole file into memory. A file that cannot be opened gives an empty vector rather than
// an error, so a wrong assets folder first shows up in the decoder.
std::vector<std::uint8_t> Clip() {
    std::ifstream file(kAssets / "ads" / "sky_stack.mp4", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void BM_AdvertFrame(benchmark::State& state) {
    engine::EngineOptions options;
    options.headless = true;
    options.width = 720;
    options.height = 1280;
    options.dataDir = (std::filesystem::temp_directory_path() / "pillarhop-bench-adverts").string();
    engine::Engine engine(options);
    engine::Scene& scene = engine.scene();
    engine::GameObject& canvas = engine::MakeCanvas(scene, "AdvertCanvas", 20);
    engine::GameObject& screen =
        engine::MakePanel(scene, canvas, "AdvertScreen", engine::UiLayout::Stretch());
    auto& player = canvas.AddComponent<monetisation::AdvertPlayer>();
    player.screen = &screen;
    player.video = &engine::MakeImage(scene, screen, "AdVideo", engine::UiLayout::Stretch(), nullptr);
    player.video->preserveAspect = true;
    player.rewardLabel = &engine::MakeText(scene, screen, "AdReward", engine::UiLayout::Stretch(), "", 46);
    player.closeButton = &engine::MakePanel(scene, screen, "AdCloseButton", engine::UiLayout::Stretch());
    // This one object goes to both the player and the network. It is the link through which an
    // advert shown by the network reaches the player, so both must hold the same one.
    auto adScreen = std::make_shared<platform::ads::AdScreen>();
    player.adScreen = adScreen;
    engine::CurlHttpClient::Options http;
    http.fileRoots = {kAssets};
    platform::ads::HouseAdNetwork::Options ads;
    ads.assetsDir = kAssets;
    ads.cacheDir = std::filesystem::path(options.dataDir) / "ad-cache";
    platform::ads::HouseAdNetwork network(
        engine.mainThread, std::make_shared<engine::CurlHttpClient>(engine.mainThread, http), adScreen, ads);
    network.Init("bench");
    // Allows up to 600 undrawn frames, 10 s of game time at 1/60 s a frame, for the first advert
    // to be ready before the timed loop starts.
    for (int i = 0; i < 600 && !network.IsRewardedVideoAvailable(); ++i) engine.Frame(kFrame, false);
    for (auto _ : state) {
        // Also true on the first iteration, as no advert has been shown yet. Waiting for the next
        // advert, showing it and drawing its first frame all happen with the clock stopped, so
        // starting an advert does not count towards the cost of a frame.
        if (!player.Playing()) {
            state.PauseTiming();
            while (!network.IsRewardedVideoAvailable()) engine.Frame(kFrame, false);
            network.ShowRewardedVideo("bench");
            engine.Frame(kFrame, true);
            state.ResumeTiming();
        }
        engine.Frame(kFrame, true);
        // Closing at 8 s sends a later iteration back through the untimed start above, which keeps
        // the timed frames inside a playing advert however many iterations the library asks for.
        if (player.Position() >= 8.0) player.Close();
    }
}
BENCHMARK(BM_AdvertFrame)->Unit(benchmark::kMicrosecond);

void BM_ClipDecodeOnly(benchmark::State& state) {
    // Built before the loop, so reading the file and opening the clip are not timed. The one frame
    // object is passed to every call.
    engine::VideoDecoder decoder(Clip(), true);
    engine::VideoFrame frame;
    for (auto _ : state) {
        decoder.Next(frame);
        benchmark::DoNotOptimize(frame.rgba.data());
    }
}
BENCHMARK(BM_ClipDecodeOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
