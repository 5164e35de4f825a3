/*
 * Plays clips through the whole chain, from a file address over the downloader and decoder to a
 * texture, on an engine without a window. Loading finishes outside the test's control, so tests
 * start an action and then run frames with RunUntil until the player reports a state or an error
 * arrives in the shared list.
 */
#include <gtest/gtest.h>

#include "engine/HeadlessEngine.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/net/HttpDownloader.h"
#include "engine/render/Sprite.h"
#include "engine/video/VideoPlayer.h"

namespace engine {
namespace {

// The assets folder must be an absolute path, since a URL reads what stands between the two
// slashes and the next one as a host.
std::string ClipAddress(const std::string& name) {
    return std::string("file://") + PILLARHOP_ASSETS_DIR + "/clips/" + name;
}

class VideoPlayerTest : public testing::HeadlessEngine {
protected:
    VideoPlayer& MakePlayer(const std::string& url) {
        GameObject& object = engine.scene().CreateObject("Video");
        auto& player = object.AddComponent<VideoPlayer>();
        player.url = url;
        player.downloader = &downloader;
        // Failures arrive through this callback, so tests watch the list and not a return value.
        player.errorReceived = [this](VideoPlayer&, const std::string& message) {
            errors.push_back(message);
        };
        return player;
    }
    bool RunUntil(const std::function<bool()>& done) {
        // Gives up after 3000 frames, 50 seconds of game time. The condition is tested before each
        // frame and once more at the end, so it must be free of side effects.
        for (int frame = 0; frame < 3000 && !done(); ++frame) {
            engine.Frame(1.0f / 60.0f, false);
            // Game time moves on a fixed step per frame, however fast the loop runs; the short
            // wait gives background work real time to deliver.
            engine.mainThread.WaitForWork(std::chrono::milliseconds(1));
        }
        return done();
    }

    Engine& engine = engine_;
    HttpDownloader downloader{std::make_shared<CurlHttpClient>(engine_.mainThread)};
    std::vector<std::string> errors;
};

TEST_F(VideoPlayerTest, APreparedClipPlaysIntoItsStreamingSprite) {
    VideoPlayer& player = MakePlayer(ClipAddress("promo_3.mp4"));
    engine.Frame(1.0f / 60.0f, false);
    player.Prepare();
    ASSERT_TRUE(RunUntil([&] { return player.isPrepared(); }));
    ASSERT_NE(player.texture(), nullptr);
    EXPECT_EQ(player.texture()->rect.width, 320);
    EXPECT_FALSE(player.isPlaying());
    player.Play();
    ASSERT_TRUE(RunUntil([&] { return player.isPlaying(); }));
    // Six seconds of playback go past the end of the five-second clip, which loops.
    for (int i = 0; i < 360; ++i) {
        engine.Frame(1.0f / 60.0f, false);
        engine.mainThread.WaitForWork(std::chrono::milliseconds(1));
    }
    // At 25 pictures a second five seconds hold 125 and six hold 150, so a higher count than 125
    // needs a second pass.
    EXPECT_GT(player.FramesShown(), 125);
    EXPECT_TRUE(errors.empty());
}

TEST_F(VideoPlayerTest, AnAddressThatCannotPlayIsReported) {
    // One address leads to no file, the other to a file that exists but holds no video.
    const std::string cases[] = {ClipAddress("missing.mp4"),
                                 std::string("file://") + PILLARHOP_ASSETS_DIR + "/sounds/click.wav"};
    for (const std::string& url : cases) {
        errors.clear();
        VideoPlayer& player = MakePlayer(url);
        engine.Frame(1.0f / 60.0f, false);
        player.Prepare();
        ASSERT_TRUE(RunUntil([&] { return !errors.empty(); })) << url;
        EXPECT_FALSE(player.isPrepared());
    }
}

}  // namespace
}  // namespace engine
