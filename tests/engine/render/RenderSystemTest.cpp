/*
 * Checks what the renderer shows or reports for pictures that change and for input that is
 * missing. The fixture tests draw a frame and read pixels back, or inspect the returned sprite and
 * the captured log. The font test builds its own engine instead, because it needs an assets folder
 * with no font in it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "engine/LogCapture.h"
#include "engine/core/Engine.h"
#include "engine/render/DrawnEngine.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace engine::testing {
namespace {

using RenderSystemTest = DrawnEngine;

TEST_F(RenderSystemTest, StreamingSpriteShowsTheLatestPixels) {
    MakeCamera();
    auto video = Render().CreateStreamingSprite("clip", 2, 2);
    ASSERT_FALSE(video->fallback);
    GameObject& tile = engine_.scene().CreateObject("Tile");
    tile.transform.localScale = {50.0f, 50.0f, 1.0f};
    tile.AddComponent<SpriteRenderer>().sprite = video;

    // Four identical opaque RGBA pixels, 16 bytes for the 2 x 2 clip; the pitch of 8 passed below
    // is 2 pixels x 4 bytes. The temporary vector lives until the update call returns.
    const auto frameOf = [](std::uint8_t r, std::uint8_t g) {
        return std::vector<std::uint8_t>{r, g, 0, 255, r, g, 0, 255, r, g, 0, 255, r, g, 0, 255};
    };
    ASSERT_TRUE(Render().UpdateStreamingSprite(*video, frameOf(255, 0).data(), 8));
    Draw();
    EXPECT_TRUE(IsRed(At(90, 160)));
    // The red frame has already been drawn, so a renderer that kept its earlier result would still
    // show red here.
    ASSERT_TRUE(Render().UpdateStreamingSprite(*video, frameOf(0, 255).data(), 8));
    Draw();
    EXPECT_GT(At(90, 160).g, 200);
    EXPECT_LT(At(90, 160).r, 40);
}

TEST_F(RenderSystemTest, PicturesWithoutPixelsBecomePlaceholders) {
    LogCapture log;
    EXPECT_TRUE(Render().SpriteFromPixels("avatar", nullptr, 4, 4, 100.0f)->fallback);
    const std::uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_TRUE(Render().SpriteFromPixels("avatar", pixel, 0, 1, 100.0f)->fallback);
    // One message per failed call: repeating the name does not silence the second.
    EXPECT_EQ(log.CountContaining("\"avatar\""), 2);
    auto good = Render().SpriteFromPixels("avatar", pixel, 1, 1, 100.0f);
    EXPECT_FALSE(good->fallback);
    // A placeholder from a failed load is not a streaming sprite, so the update is refused.
    EXPECT_FALSE(Render().UpdateStreamingSprite(*Render().LoadSprite("no_such_clip"), pixel, 4));
}

// Without the game's font the system's is used where there is one; text is never a crash.
TEST(RenderSystemFonts, MissingGameFontFallsBackOrSkipsText) {
    // The process id keeps test runs going on at the same time out of one another's folder.
    const std::filesystem::path empty =
        std::filesystem::temp_directory_path() / ("pillarhop_nofont_" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    LogCapture log;
    {
        // The inner scope destroys the engine before its assets folder is removed.
        EngineOptions options;
        options.width = 90;
        options.height = 160;
        options.assetsDir = empty.string();
        Engine engine(options);
        const auto font = engine.render().LoadFont(20);
        // The expected result depends on the machine: a font if DejaVu Sans is installed at this
        // path, otherwise null.
        EXPECT_EQ(font != nullptr,
                  std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        // Asking for another size must not report the missing file again.
        engine.render().LoadFont(30);
        EXPECT_EQ(log.CountContaining("game.ttf"), 1);
    }
    std::filesystem::remove_all(empty);
}

}  // namespace
}  // namespace engine::testing
