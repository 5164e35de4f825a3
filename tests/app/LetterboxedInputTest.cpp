#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PointerTaps.h"
#include "app/ScriptedInput.h"
#include "game/GameFixture.h"

namespace app {
namespace {

// The game in a landscape 1280 x 720 frame: its portrait screen, 405 x 720, stands between bars.
class LetterboxedInput : public game::testing::GameFixture {
protected:
    LetterboxedInput() : GameFixture(7, 1280, 720, Scene::WholeGame) {}

    // A scripted tap at the frame point over the named object's centre, or `dx` frame pixels beside it.
    void TapFrameOver(const std::string& name, float dx = 0.0f) {
        const std::optional<engine::Vec2> centre = ScreenCentreOf(engine_, name);
        ASSERT_TRUE(centre) << name;
        const engine::RenderSystem& render = engine_.render();
        const SDL_Rect& screen = render.ScreenArea();
        const float x =
            (static_cast<float>(screen.x) + centre->x + dx) / static_cast<float>(render.OutputWidth());
        const float y =
            (static_cast<float>(screen.y + screen.h) - centre->y) / static_cast<float>(render.OutputHeight());
        ScriptedInput::Parse("1 tap " + std::to_string(x) + " " + std::to_string(y) + "\n").Apply(1, engine_);
        RunFrames(2);
    }

    bool StoreOpen() { return engine_.scene().Find("Store") != nullptr; }
};

TEST_F(LetterboxedInput, TheScreenKeepsItsShapeBetweenBars) {
    const SDL_Rect& screen = engine_.render().ScreenArea();
    EXPECT_EQ(screen.x, 437);
    EXPECT_EQ(screen.w, 405);
    EXPECT_EQ(screen.h, 720);
    engine_.render().Render(engine_);
    const std::vector<std::uint8_t> frame = engine_.render().ReadPixels();
    ASSERT_EQ(frame.size(), 1280u * 720u * 4u);
    int lit = 0;
    for (int y = 0; y < 720; ++y)
        for (int x : {0, 200, 436, 842, 1000, 1279}) {
            const std::size_t at = (static_cast<std::size_t>(y) * 1280 + x) * 4;
            lit += frame[at] + frame[at + 1] + frame[at + 2];
        }
    EXPECT_EQ(lit, 0) << "the bars are black";
    const std::size_t middle = (std::size_t{360} * 1280 + 640) * 4;
    EXPECT_GT(frame[middle] + frame[middle + 1] + frame[middle + 2], 0);
}

// The store button sits in the screen's lower-right corner, far from where the same fractions of the
// frame would fall on the screen alone.
TEST_F(LetterboxedInput, AScriptedTapOnTheFrameReachesTheButtonUnderIt) {
    TapFrameOver("StoreButton", -200.0f);
    EXPECT_FALSE(StoreOpen()) << "a tap on the bar beside the button";
    TapFrameOver("StoreButton");
    EXPECT_TRUE(StoreOpen());
}

}  // namespace
}  // namespace app
