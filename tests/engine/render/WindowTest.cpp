/*
 * Checks how a windowed engine sizes its window, fits a portrait screen between bars and turns
 * window points into screen points. Each test gets a fresh engine from the fixture. The resize
 * test changes the window through SDL, lets the engine read its events, and then holds the
 * reported sizes, the pointer positions and the drawn pixels to the same bar edges.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace {

// A real window (SDL's dummy video driver) keeping a 720 x 1280 screen.
class WindowTest : public ::testing::Test {
protected:
    static EngineOptions Windowed() {
        EngineOptions options;
        options.headless = false;
        options.fitWindowToDisplay = true;
        options.screenShape = {720.0f, 1280.0f};
        return options;
    }

    // Posts a left-button press at a window point and lets the engine read it.
    Vec2 PressAt(int x, int y) {
        // SDL copies the event into its queue, and the position is read only after PollEvents has
        // taken it out again. No release follows, as callers look at the position alone.
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
        engine_.PollEvents();
        return engine_.input.mousePosition();
    }

    Engine engine_{Windowed()};
};

TEST_F(WindowTest, OpensAsTheLargestPortraitWindowThatFitsTheDisplay) {
    SDL_Window* window = engine_.render().Window();
    ASSERT_NE(window, nullptr) << SDL_GetError();
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    // A 9:16 window in whole pixels grows in steps of 9 x 16, so the next size up is 16 taller and
    // must pass nine tenths of the usable height.
    EXPECT_EQ(w * 16, h * 9) << w << "x" << h;
    EXPECT_LE(h, usable.h * 9 / 10);
    EXPECT_GT(h + 16, usable.h * 9 / 10) << "a larger step of the shape would still fit";
    EXPECT_EQ(engine_.render().Width(), engine_.render().OutputWidth());
}

TEST_F(WindowTest, AResizedWindowKeepsThePortraitScreenBetweenBarsAndMapsThePointerThroughThem) {
    SDL_Window* window = engine_.render().Window();
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_SetWindowSize(window, 800, 400);
    engine_.PollEvents();
    const RenderSystem& render = engine_.render();
    ASSERT_EQ(render.OutputWidth(), 800);
    ASSERT_EQ(render.OutputHeight(), 400);
    // 400 * 9 / 16 gives 225 columns; the other 575 split into bars of 287 and 288.
    EXPECT_EQ(render.Width(), 225);
    EXPECT_EQ(render.Height(), 400);
    EXPECT_EQ(render.ScreenArea().x, 287);

    // Screen points start at the screen's lower-left corner, inside the bars.
    EXPECT_EQ(PressAt(287, 399), (Vec2{0.0f, 1.0f}));
    // x is 400 - 287 = 113; y counts up from the bottom, so 400 - 100 = 300.
    EXPECT_EQ(PressAt(400, 100), (Vec2{113.0f, 300.0f}));
    EXPECT_LT(PressAt(10, 200).x, 0.0f);

    GameObject& cameraObject = engine_.scene().CreateObject("Camera");
    cameraObject.AddComponent<Camera>().backgroundColor = {1.0f, 1.0f, 1.0f, 1.0f};
    engine_.Frame(1.0f / 60.0f, true);
    const std::vector<std::uint8_t> frame = engine_.render().ReadPixels();
    ASSERT_EQ(frame.size(), 800u * 400u * 4u);
    const auto red = [&](int x, int y) { return frame[(static_cast<std::size_t>(y) * 800 + x) * 4]; };
    EXPECT_EQ(red(286, 200), 0) << "the left bar";
    EXPECT_EQ(red(287, 200), 255) << "the screen's background";
    // 287 + 225 = 512, so column 511 is the screen's last.
    EXPECT_EQ(red(511, 200), 255);
    EXPECT_EQ(red(512, 200), 0) << "the right bar";
}

}  // namespace
}  // namespace engine
