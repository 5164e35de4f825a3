#include "engine/render/DrawList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/DrawnEngine.h"
#include "engine/render/Painter.h"
#include "engine/render/Sprite.h"

namespace engine::testing {
namespace {

class DrawListTest : public DrawnEngine {
protected:
    // Local space (y up, one unit a pixel) to output pixels.
    static constexpr Affine2 kToPixels{1.0f, 0.0f, 0.0f, -1.0f, 0.0f, static_cast<float>(kHeight)};

    // A ramp of colours, half transparent on its left, so a misplaced or mirrored piece shows.
    std::shared_ptr<Sprite> Ramp(std::uint8_t alphaLeft) {
        constexpr int kSize = 32;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize) * kSize * 4);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                std::uint8_t* p = &rgba[static_cast<std::size_t>(y * kSize + x) * 4];
                p[0] = static_cast<std::uint8_t>(x * 8);
                p[1] = static_cast<std::uint8_t>(y * 8);
                p[2] = 90;
                p[3] = x < kSize / 2 ? alphaLeft : 255;
            }
        }
        return Render().SpriteFromPixels("ramp", rgba.data(), kSize, kSize, 1.0f);
    }

    // Translucent and opaque fills, unscaled, mirrored, scaled and turned copies and triangles, with an
    // opaque card over parts of them and shapes on the card.
    void PaintScene(Painter& painter) {
        const Texture* ramp = ramp_->texture.get();
        const Texture* card = card_->texture.get();
        painter.DrawQuad(nullptr, {}, kToPixels, {0.0f, 0.0f, 180.0f, 320.0f}, {0.2f, 0.5f, 0.9f, 0.45f});
        painter.DrawQuad(ramp, {}, kToPixels, {20.0f, 100.0f, 32.0f, 32.0f}, {});
        painter.DrawQuad(ramp, {}, kToPixels, {50.0f, 92.0f, -32.0f, -32.0f}, {1.0f, 0.8f, 0.6f, 0.9f});
        painter.DrawQuad(ramp, {}, kToPixels, {10.0f, 150.0f, 96.0f, 70.0f}, {});
        painter.DrawQuad(ramp, {}, kToPixels * Affine2::Translate({60.0f, 250.0f}) * Affine2::Rotate(30.0f),
                         {-20.0f, -20.0f, 40.0f, 40.0f}, {1.0f, 1.0f, 1.0f, 0.7f});
        Mesh& mesh = painter.BeginMesh();
        const int a = mesh.AddVertex({5.0f, 300.0f}, {1.0f, 0.0f, 0.0f, 0.6f});
        const int b = mesh.AddVertex({170.0f, 200.0f}, {0.0f, 1.0f, 0.0f, 0.3f});
        const int c = mesh.AddVertex({90.0f, 310.0f}, {0.0f, 0.0f, 1.0f, 0.9f});
        mesh.AddTriangle(a, b, c);
        painter.DrawMesh(mesh, nullptr);
        painter.DrawQuad(card, {}, kToPixels, {40.0f, 40.0f, 110.0f, 200.0f}, {});
        painter.DrawQuad(nullptr, {}, kToPixels, {60.0f, 120.0f, 50.0f, 30.0f}, {1.0f, 1.0f, 0.0f, 0.5f});
        painter.DrawQuad(ramp, {}, kToPixels, {100.0f, 150.0f, 32.0f, 32.0f}, {});
    }

    std::shared_ptr<Sprite> ramp_ = Ramp(128);
    std::shared_ptr<Sprite> card_ = Solid("card", 8, 8, 1.0f, 240, 240, 230);
};

// Held for the whole frame, shapes under the card are left out or cut around it; every pixel comes out
// as when each shape is drawn on its own at once.
TEST_F(DrawListTest, AHeldFrameDrawsThePixelsOfShapesDrawnOneByOne) {
    // Pictures turned or scaled alike frame after frame are kept, and their tint drawn in, after a frame
    // or two, which may round a channel differently: both frames compared are drawn with what was kept.
    for (int frame = 0; frame < 3; ++frame) {
        Render().Render(engine_);
        PaintScene(Render().painter());
    }
    const std::vector<std::uint8_t> oneByOne = Render().ReadPixels();

    Render().Render(engine_);
    Painter& painter = Render().painter();
    painter.BeginFrame();
    PaintScene(painter);
    painter.EndFrame();
    const std::vector<std::uint8_t> held = Render().ReadPixels();

    ASSERT_EQ(held.size(), oneByOne.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < held.size(); ++i) differing += held[i] != oneByOne[i];
    EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace engine::testing
