#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/DrawnEngine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiBuild.h"

namespace engine::testing {
namespace {

// The canvas maps the 720 x 1280 reference onto 180 x 320 pixels: 4 reference units per pixel.
class ImageTest : public DrawnEngine {
protected:
    ImageTest() { canvas_ = &MakeCanvas(engine_.scene(), "Canvas"); }

    // A white ring on transparent pixels, 64 x 64.
    std::shared_ptr<Sprite> Ring() {
        constexpr int kSize = 64;
        std::vector<std::uint8_t> rgba(std::size_t{kSize} * kSize * 4, 0);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const float d = std::hypot(x + 0.5f - kSize / 2.0f, y + 0.5f - kSize / 2.0f);
                if (d < 20.0f || d > 30.0f) continue;
                std::uint8_t* p = &rgba[static_cast<std::size_t>(y * kSize + x) * 4];
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        }
        return Render().SpriteFromPixels("ring", rgba.data(), kSize, kSize, 100.0f);
    }

    GameObject* canvas_ = nullptr;
};

// A 400-unit ring in the middle covers pixels 40..140 across and 110..210 down.
TEST_F(ImageTest, RadialFillFromTheTopClockwiseCoversItsShareOfTheRing) {
    Image& ring = MakeImage(engine_.scene(), *canvas_, "Ring", UiLayout::Centered({400.0f, 400.0f}), Ring());
    ring.type = ImageType::Filled;
    Draw();
    const int full = Count(40, 110, 140, 210, IsLit);
    ASSERT_GT(full, 2000);

    struct Case {
        float amount;
        int topRight, bottomRight, bottomLeft, topLeft;  // quarters of the ring, in 4ths of a quarter
    };
    const Case cases[] = {{0.25f, 4, 0, 0, 0}, {0.5f, 4, 4, 0, 0}, {0.125f, 2, 0, 0, 0}, {0.0f, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        ring.fillAmount = c.amount;
        Draw();
        const float quarter = full / 4.0f;
        const auto share = [&](int x0, int y0) {
            return Count(x0, y0, x0 + 50, y0 + 50, IsLit) / quarter * 4.0f;
        };
        EXPECT_NEAR(share(90, 110), c.topRight, 0.4f) << c.amount;
        EXPECT_NEAR(share(90, 160), c.bottomRight, 0.4f) << c.amount;
        EXPECT_NEAR(share(40, 160), c.bottomLeft, 0.4f) << c.amount;
        EXPECT_NEAR(share(40, 110), c.topLeft, 0.4f) << c.amount;
    }
    // An eighth ends on the diagonal: lit just right of the top, dark just below the right-hand side.
    ring.fillAmount = 0.125f;
    Draw();
    EXPECT_TRUE(IsLit(At(95, 115)));
    EXPECT_FALSE(IsLit(At(135, 165)));
}

TEST_F(ImageTest, GroupAlphaMultipliesDownTheTree) {
    GameObject& outer = MakePanel(engine_.scene(), *canvas_, "Outer", UiLayout::Stretch());
    outer.AddComponent<CanvasGroup>().alpha = 0.5f;
    Image& left =
        MakeImage(engine_.scene(), outer, "Left", UiLayout::At({0.0f, 0.5f}, {200.0f, 200.0f}), nullptr);
    GameObject& inner = MakePanel(engine_.scene(), outer, "Inner", UiLayout::Stretch());
    inner.AddComponent<CanvasGroup>().alpha = 0.5f;
    MakeImage(engine_.scene(), inner, "Right", UiLayout::At({1.0f, 0.5f}, {200.0f, 200.0f}), nullptr);
    Draw();
    EXPECT_NEAR(At(10, 160).r, 128, 6);
    EXPECT_NEAR(At(170, 160).r, 64, 6);
    EXPECT_TRUE(IsBlack(At(90, 160)));

    left.color = {1.0f, 0.0f, 0.0f, 1.0f};
    outer.GetComponent<CanvasGroup>()->alpha = 0.0f;
    Draw();
    EXPECT_TRUE(IsBlack(At(10, 160)));
    EXPECT_TRUE(IsBlack(At(170, 160)));
}

// A sprite with a 40-pixel red border around green, sliced to 640 x 640 units (160 output pixels): the
// border stays 40 units (10 pixels) wide however far the middle stretches.
TEST_F(ImageTest, SlicedImageKeepsItsBorderWidth) {
    constexpr int kSize = 100;
    std::vector<std::uint8_t> rgba(std::size_t{kSize} * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool border = x < 40 || y < 40 || x >= 60 || y >= 60;
            std::uint8_t* p = &rgba[static_cast<std::size_t>(y * kSize + x) * 4];
            p[0] = border ? 255 : 0;
            p[1] = border ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    }
    auto sprite = Render().SpriteFromPixels("frame", rgba.data(), kSize, kSize, 100.0f);
    sprite->border = {40.0f, 40.0f, 40.0f, 40.0f};
    Image& image =
        MakeImage(engine_.scene(), *canvas_, "Frame", UiLayout::Centered({640.0f, 640.0f}), sprite);
    EXPECT_EQ(image.type, ImageType::Sliced);
    Draw();
    // The image spans pixels 10..170 across and 80..240 down.
    EXPECT_TRUE(IsRed(At(14, 160)));
    EXPECT_TRUE(IsRed(At(90, 84)));
    const auto green = [](Pixel p) { return p.g > 200 && p.r < 40; };
    EXPECT_TRUE(green(At(24, 160)));
    EXPECT_TRUE(green(At(90, 160)));
    EXPECT_TRUE(green(At(155, 94)));
    EXPECT_TRUE(IsRed(At(166, 236)));
}

}  // namespace
}  // namespace engine::testing
