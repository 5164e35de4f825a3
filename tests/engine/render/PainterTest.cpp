#include "engine/render/Painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/LogCapture.h"
#include "engine/render/DrawnEngine.h"
#include "engine/render/Sprite.h"

namespace engine::testing {
namespace {

enum class Quarter { Red, Green, Blue, White };

// Local space (y up) to output pixels: `shape` applied about the middle of the frame, 20 pixels a unit.
Affine2 Around(const Affine2& shape) {
    return Affine2{1.0f, 0.0f, 0.0f, -1.0f, 90.0f, 160.0f} * shape * Affine2::Scale(20.0f, 20.0f);
}

class PainterTest : public DrawnEngine {
protected:
    // A 40 x 40 picture: red top-left, green top-right, blue bottom-left, white bottom-right.
    std::shared_ptr<Sprite> Quarters() {
        constexpr int kSize = 40;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize) * kSize * 4);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const bool right = x >= kSize / 2;
                const bool bottom = y >= kSize / 2;
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kSize + x) * 4];
                p[0] = (!right && !bottom) || (right && bottom) ? 255 : 0;
                p[1] = (right && !bottom) || (right && bottom) ? 255 : 0;
                p[2] = (!right && bottom) || (right && bottom) ? 255 : 0;
                p[3] = 255;
            }
        }
        return Render().SpriteFromPixels("quarters", rgba.data(), kSize, kSize, 40.0f);
    }

    // Clears the frame (no camera: black), lets `paint` draw, reads the frame back.
    template <class Draw>
    void Paint(Draw&& paint) {
        Render().Render(engine_);
        paint(Render().painter());
        pixels_ = Render().ReadPixels();
        ASSERT_EQ(pixels_.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    }

    static Quarter Colour(Pixel p) {
        if (p.r > 200 && p.g > 200 && p.b > 200) return Quarter::White;
        if (p.r > 200) return Quarter::Red;
        return p.g > 200 ? Quarter::Green : Quarter::Blue;
    }
};

struct Placement {
    std::string name;
    Affine2 shape;
    // What shows at the frame's top-left, top-right, bottom-left and bottom-right of the middle.
    Quarter topLeft, topRight, bottomLeft, bottomRight;
    friend void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }
};

// Turned pictures as copies or as triangles.
class PainterPlacement : public PainterTest,
                         public ::testing::WithParamInterface<std::tuple<Placement, bool>> {};

// Upright, mirrored, upside down and turned pictures all keep their own orientation on the frame.
TEST_P(PainterPlacement, QuadShowsThePictureTheWayTheMapTurnsIt) {
    // Plain names, not structured bindings: clang 14 cannot capture a binding in a lambda.
    const Placement& p = std::get<0>(GetParam());
    const bool copyTurned = std::get<1>(GetParam());
    auto sprite = Quarters();
    Paint([&](Painter&) {
        Painter painter(Render().Sdl(), copyTurned);
        painter.DrawQuad(sprite->texture.get(), UvRect{}, Around(p.shape), {-1.0f, -1.0f, 2.0f, 2.0f}, {});
    });
    EXPECT_EQ(Colour(At(80, 150)), p.topLeft);
    EXPECT_EQ(Colour(At(100, 150)), p.topRight);
    EXPECT_EQ(Colour(At(80, 170)), p.bottomLeft);
    EXPECT_EQ(Colour(At(100, 170)), p.bottomRight);
    // 40 x 40 pixels, nothing outside.
    EXPECT_EQ(Count(0, 0, kWidth, kHeight, [](Pixel px) { return !IsBlack(px); }), 40 * 40);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, PainterPlacement,
    ::testing::Combine(
        ::testing::Values(
            Placement{"Upright", {}, Quarter::Red, Quarter::Green, Quarter::Blue, Quarter::White},
            Placement{"Mirrored", Affine2::Scale(-1.0f, 1.0f), Quarter::Green, Quarter::Red, Quarter::White,
                      Quarter::Blue},
            Placement{"UpsideDown", Affine2::Scale(1.0f, -1.0f), Quarter::Blue, Quarter::White, Quarter::Red,
                      Quarter::Green},
            Placement{"QuarterTurn", Affine2::Rotate(90.0f), Quarter::Green, Quarter::White, Quarter::Red,
                      Quarter::Blue},
            Placement{"HalfTurn", Affine2::Rotate(180.0f), Quarter::White, Quarter::Blue, Quarter::Green,
                      Quarter::Red},
            Placement{"MirroredAndTurned", Affine2::Rotate(90.0f) * Affine2::Scale(-1.0f, 1.0f), Quarter::Red,
                      Quarter::Blue, Quarter::Green, Quarter::White}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<Placement, bool>>& info) {
        return std::get<0>(info.param).name + (std::get<1>(info.param) ? "Copied" : "AsTriangles");
    });

// The pieces of a sliced picture at an uneven place and scale meet on whole pixels: no gap, no doubling.
TEST_F(PainterTest, SlicedPiecesMeetWithoutSeams) {
    auto sprite = Solid("half red", 30, 30, 100.0f, 255, 0, 0, 128);
    sprite->border = {9.0f, 7.0f, 11.0f, 5.0f};
    const Affine2 map{1.37f, 0.0f, 0.0f, -1.37f, 3.3f, 300.6f};
    const Rect local{10.3f, 20.7f, 100.45f, 60.2f};
    Paint([&](Painter& painter) { painter.DrawSliced(*sprite, map, local, 0.83f, {}); });
    // Half-covering red blends to one shade everywhere; a doubled edge would be brighter, a gap black.
    const int left = static_cast<int>(std::lround(map.Apply({local.x, 0.0f}).x));
    const int right = static_cast<int>(std::lround(map.Apply({local.x + local.width, 0.0f}).x));
    const int top = static_cast<int>(std::lround(map.Apply({0.0f, local.y + local.height}).y));
    const int bottom = static_cast<int>(std::lround(map.Apply({0.0f, local.y}).y));
    const auto half = [](Pixel p) { return p.r > 110 && p.r < 145 && p.g < 10; };
    EXPECT_EQ(Count(left, top, right, bottom, half), (right - left) * (bottom - top));
    EXPECT_EQ(Count(0, 0, kWidth, kHeight, [](Pixel p) { return !IsBlack(p); }),
              (right - left) * (bottom - top));
}

TEST_F(PainterTest, QuadWithoutATextureIsFilledWithItsColour) {
    Paint([&](Painter& painter) {
        painter.DrawQuad(nullptr, UvRect{}, Around({}), {-1.0f, -1.0f, 2.0f, 2.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
        painter.DrawQuad(nullptr, UvRect{}, Around(Affine2::Rotate(45.0f)), {-0.5f, -0.5f, 1.0f, 1.0f},
                         {0.0f, 1.0f, 0.0f, 1.0f});
    });
    EXPECT_EQ(Count(70, 140, 110, 180, IsRed) + Count(70, 140, 110, 180, [](Pixel p) { return p.g > 200; }),
              40 * 40);
    EXPECT_GT(At(90, 160).g, 200);
    EXPECT_TRUE(IsRed(At(72, 142)));
}

// A translucent fill blends over what is drawn beneath it, as a blended rectangle would.
TEST_F(PainterTest, ATranslucentFillBlendsOverWhatIsBeneath) {
    Paint([&](Painter& painter) {
        const Affine2 toPixels{1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 320.0f};
        painter.DrawQuad(nullptr, {}, toPixels, {0.0f, 0.0f, 180.0f, 320.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
        painter.DrawQuad(nullptr, {}, toPixels, {10.0f, 10.0f, 160.0f, 300.0f}, {0.0f, 0.0f, 1.0f, 0.25f});
    });
    const auto blended = [](Pixel p) {
        return std::abs(p.r - 191) <= 2 && p.g <= 2 && std::abs(p.b - 64) <= 2;
    };
    EXPECT_EQ(Count(10, 10, 170, 310, blended), 160 * 300);
    EXPECT_EQ(Count(0, 0, kWidth, kHeight, IsRed), kWidth * kHeight - 160 * 300);
}

TEST_F(PainterTest, ARefusedShapeIsLoggedOnce) {
    LogCapture log;
    auto sprite = Quarters();
    Paint([&](Painter& painter) {
        for (int i = 0; i < 2; ++i) {
            Mesh& mesh = painter.BeginMesh();
            const int a = mesh.AddVertex({10.0f, 10.0f}, {}, {0.0f, 0.0f});
            const int b = mesh.AddVertex({50.0f, 10.0f}, {}, {1.5f, 0.0f});
            const int c = mesh.AddVertex({10.0f, 50.0f}, {}, {0.0f, 1.0f});
            mesh.AddTriangle(a, b, c);
            painter.DrawMesh(mesh, sprite->texture.get());
        }
    });
    EXPECT_EQ(log.CountContaining("refused"), 1);
}

// A picture whose left half is clear and right half opaque green, drawn over red: the opaque part is
// copied without blending, the clear part still lets the red through, scaled or not, whole or in part.
struct OpaqueCase {
    std::string name;
    UvRect uv;
    float width;  // of the drawn rectangle, in pixels
    bool redShows;
    friend void PrintTo(const OpaqueCase& c, std::ostream* os) { *os << c.name; }
};

class PainterOpacity : public PainterTest, public ::testing::WithParamInterface<OpaqueCase> {};

TEST_P(PainterOpacity, OnlyOpaquePixelsAreCopiedUnblended) {
    constexpr int kSize = 16;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize) * kSize * 4);
    for (int i = 0; i < kSize * kSize; ++i) {
        const bool right = i % kSize >= kSize / 2;
        rgba[static_cast<std::size_t>(i) * 4 + 1] = right ? 255 : 0;
        rgba[static_cast<std::size_t>(i) * 4 + 3] = right ? 255 : 0;
    }
    auto sprite = Render().SpriteFromPixels("half", rgba.data(), kSize, kSize, 1.0f);
    const float w = GetParam().width;
    Paint([&](Painter& painter) {
        const Affine2 toPixels{1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 320.0f};
        painter.DrawQuad(nullptr, {}, toPixels, {0.0f, 0.0f, 180.0f, 320.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
        painter.DrawQuad(sprite->texture.get(), GetParam().uv, toPixels, {10.0f, 10.0f, w, w}, {});
    });
    const int side = static_cast<int>(w);
    const int top = 310 - side;
    const auto green = [](Pixel p) { return p.g > 200 && p.r < 40; };
    // The left and right eighths: what shows at the picture's edges, away from its middle.
    const int eighth = side / 8;
    const int edge = eighth * side;
    EXPECT_EQ(Count(10, top, 10 + eighth, 310, IsRed), GetParam().redShows ? edge : 0);
    EXPECT_EQ(Count(10 + side - eighth, top, 10 + side, 310, green), edge);
    if (!GetParam().redShows) {
        EXPECT_EQ(Count(10, top, 10 + side, 310, green), side * side);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Regions, PainterOpacity,
    ::testing::Values(OpaqueCase{"WholeUnscaled", {}, 16.0f, true},
                      OpaqueCase{"WholeScaled", {}, 80.0f, true},
                      OpaqueCase{"OpaqueHalfScaled", {0.5f, 0.0f, 1.0f, 1.0f}, 64.0f, false},
                      OpaqueCase{"ClearEdgeScaled", {0.375f, 0.0f, 1.0f, 1.0f}, 80.0f, true}),
    [](const auto& info) { return info.param.name; });

// A scaled copy reaching past the frame's edges, mirrored or not, covers all of the frame it reaches and
// nothing else.
struct PastEdge {
    std::string name;
    Rect local;  // in pixels, y up from the frame's bottom; a negative size mirrors
    friend void PrintTo(const PastEdge& c, std::ostream* os) { *os << c.name; }
};

class PainterPastEdge : public PainterTest, public ::testing::WithParamInterface<PastEdge> {};

TEST_P(PainterPastEdge, AScaledCopyPastTheFrameCoversWhatItReaches) {
    auto sprite = Solid("red", 3, 5, 1.0f, 255, 0, 0);
    const Rect r = GetParam().local;
    Paint([&](Painter& painter) {
        painter.DrawQuad(sprite->texture.get(), {}, {1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 320.0f}, r, {});
    });
    const float x0 = std::max(0.0f, std::min(r.x, r.x + r.width));
    const float x1 = std::min(180.0f, std::max(r.x, r.x + r.width));
    const float y0 = std::max(0.0f, 320.0f - std::max(r.y, r.y + r.height));
    const float y1 = std::min(320.0f, 320.0f - std::min(r.y, r.y + r.height));
    const int reached = static_cast<int>(std::max(0.0f, x1 - x0) * std::max(0.0f, y1 - y0));
    EXPECT_EQ(Count(0, 0, kWidth, kHeight, IsRed), reached);
    EXPECT_EQ(Count(0, 0, kWidth, kHeight, [](Pixel p) { return !IsBlack(p); }), reached);
}

INSTANTIATE_TEST_SUITE_P(Edges, PainterPastEdge,
                         ::testing::Values(PastEdge{"PastTheLeftAndTop", {-70.0f, 200.0f, 150.0f, 400.0f}},
                                           PastEdge{"PastTheRightAndBottom",
                                                    {100.0f, -300.0f, 300.0f, 500.0f}},
                                           PastEdge{"MirroredPastTheLeft", {60.0f, 10.0f, -130.0f, 90.0f}},
                                           PastEdge{"FlippedPastTheBottom", {20.0f, 100.0f, 50.0f, -250.0f}},
                                           PastEdge{"AllOutside", {200.0f, 10.0f, 60.0f, 60.0f}}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace engine::testing
