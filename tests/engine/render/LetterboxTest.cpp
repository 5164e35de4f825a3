#include "engine/render/Letterbox.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct Output {
    int width, height;
    Vec2 shape;
    SDL_Rect screen;
    friend void PrintTo(const Output& o, std::ostream* os) {
        *os << o.width << "x" << o.height << " keeping " << o.shape.x << ":" << o.shape.y;
    }
};

class LetterboxOf : public ::testing::TestWithParam<Output> {};

TEST_P(LetterboxOf, CentresTheLargestScreenOfItsShape) {
    const Output& o = GetParam();
    const SDL_Rect r = Letterbox(o.width, o.height, o.shape);
    EXPECT_EQ(r.x, o.screen.x);
    EXPECT_EQ(r.y, o.screen.y);
    EXPECT_EQ(r.w, o.screen.w);
    EXPECT_EQ(r.h, o.screen.h);
}

constexpr Vec2 kPortrait{720.0f, 1280.0f};

INSTANTIATE_TEST_SUITE_P(
    Outputs, LetterboxOf,
    ::testing::Values(
        Output{720, 1280, kPortrait, {0, 0, 720, 1280}}, Output{648, 1152, kPortrait, {0, 0, 648, 1152}},
        // Off the shape by under a pixel a side: no bars.
        Output{546, 972, kPortrait, {0, 0, 546, 972}}, Output{1093, 1944, kPortrait, {0, 0, 1093, 1944}},
        // Wide: bars left and right.
        Output{1280, 720, kPortrait, {437, 0, 405, 720}}, Output{100, 100, kPortrait, {22, 0, 56, 100}},
        Output{548, 972, kPortrait, {0, 0, 548, 972}}, Output{549, 972, kPortrait, {1, 0, 547, 972}},
        // Tall: bars above and below.
        Output{1080, 2400, kPortrait, {0, 240, 1080, 1920}}, Output{720, 1290, kPortrait, {0, 5, 720, 1280}},
        // No shape, or nothing to draw on: the whole output.
        Output{1280, 720, {}, {0, 0, 1280, 720}}, Output{0, 0, kPortrait, {0, 0, 0, 0}}));

}  // namespace
}  // namespace engine
