/*
 * Draws sprites through a fixed camera and compares single pixels or pixel counts with positions
 * worked out in world units. Place puts a sprite in the scene, Draw renders it, and At and Count
 * read the frame drawn last, so a changed renderer needs another Draw before it is sampled. The
 * last two tests look at sprite loading and at the saved PNG instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/LogCapture.h"
#include "engine/core/Engine.h"
#include "engine/render/DrawnEngine.h"
#include "engine/render/SpriteRenderer.h"
#include "platform/TempDir.h"

namespace engine::testing {
namespace {

// 32 output pixels per world unit; world (0, 0) is pixel (90, 160) counted from the top-left.
constexpr float kPixelsPerUnit = 32.0f;
// The cast drops the fraction: x = 1.1 gives 90 + 35.2, pixel 125. Sample points should therefore
// stay clear of edges.
int PixelX(float worldX) { return static_cast<int>(90.0f + worldX * kPixelsPerUnit); }
// World y grows upwards and pixel rows downwards, hence the minus: y = 2.5 is row 160 - 80 = 80.
int PixelY(float worldY) { return static_cast<int>(160.0f - worldY * kPixelsPerUnit); }

class SpriteRendererTest : public DrawnEngine {
protected:
    SpriteRendererTest() { MakeCamera(); }

    // Creates a new object per call; the returned renderer belongs to that object, so tests can go
    // on changing it between draws.
    SpriteRenderer& Place(std::shared_ptr<Sprite> sprite, Vec3 position, int order = 0) {
        GameObject& object = engine_.scene().CreateObject("Sprite");
        object.transform.localPosition = position;
        auto& renderer = object.AddComponent<SpriteRenderer>();
        renderer.sprite = std::move(sprite);
        renderer.sortingOrder = order;
        return renderer;
    }
};

TEST_F(SpriteRendererTest, RedSquareCoversItsWorldRectangleOnBlack) {
    Place(Solid("red", 100, 100, 100.0f, 255, 0, 0), {1.0f, 2.0f, 0.0f});
    Draw();
    // A 1 x 1 unit square centred on (1, 2): 32 x 32 pixels.
    const int left = PixelX(0.5f);
    // The top-left corner is pixel (106, 80), so the square ends near (138, 112).
    const int top = PixelY(2.5f);
    EXPECT_TRUE(IsRed(At(PixelX(1.0f), PixelY(2.0f))));
    // The total of 1024 may be off by 64 because edge pixels can be blended; the 30 x 30 block
    // inside the border must be red without exception.
    EXPECT_NEAR(Count(0, 0, kWidth, kHeight, IsRed), 32 * 32, 64);
    EXPECT_EQ(Count(left + 1, top + 1, left + 31, top + 31, IsRed), 30 * 30);
    EXPECT_TRUE(IsBlack(At(left - 2, top + 16)));
    EXPECT_TRUE(IsBlack(At(left + 34, top + 16)));
    EXPECT_TRUE(IsBlack(At(PixelX(0.0f), PixelY(0.0f))));
}

// A 1 x 1 sprite whose pivot is the middle of its top edge, like a pillar.
TEST_F(SpriteRendererTest, ScaleAndRotationTurnAboutThePivot) {
    struct Case {
        Vec3 scale;
        float rotation;
        Vec2 red;    // world points that must be covered
        Vec2 black;  // and one that must not
    };
    // The unscaled body spans y from -1 to 0. In the last case doubling the width makes it span x
    // from -1 to 1, so 0.9 is covered and 1.1 is not.
    const Case cases[] = {
        {{1.0f, 1.0f, 1.0f}, 0.0f, {0.0f, -0.8f}, {0.0f, 0.2f}},
        // Stretched downwards from the pivot only; a zero z scale does not matter.
        {{1.0f, 3.0f, 0.0f}, 0.0f, {0.0f, -2.8f}, {0.0f, 0.2f}},
        // Turned a quarter counter-clockwise, the body hangs to the right of the pivot.
        {{1.0f, 2.0f, 1.0f}, 90.0f, {1.8f, 0.0f}, {-0.5f, 0.0f}},
        {{2.0f, 1.0f, 1.0f}, 0.0f, {0.9f, -0.5f}, {1.1f, -0.5f}},
    };
    auto sprite = Solid("pillar", 64, 64, 64.0f, 255, 0, 0);
    // A pivot y of 1 is the top edge, which places the body below the object's position.
    sprite->pivot = {0.5f, 1.0f};
    SpriteRenderer& renderer = Place(sprite, {0.0f, 0.0f, 0.0f});
    for (const Case& c : cases) {
        // One renderer serves the whole table, so both values are set each time; otherwise the
        // quarter turn would leak into the last case.
        renderer.transform().localScale = c.scale;
        renderer.transform().localRotation = c.rotation;
        Draw();
        EXPECT_TRUE(IsRed(At(PixelX(c.red.x), PixelY(c.red.y)))) << c.rotation << " " << c.scale.y;
        EXPECT_TRUE(IsBlack(At(PixelX(c.black.x), PixelY(c.black.y)))) << c.rotation << " " << c.scale.y;
    }
}

TEST_F(SpriteRendererTest, ColourTintsAndSortingOrderDecidesWhatIsOnTop) {
    // The front sprite is created first, so creation order alone cannot put it on top; its higher
    // sorting order has to.
    SpriteRenderer& front = Place(Solid("white", 100, 100, 100.0f, 255, 255, 255), {0.0f, 0.0f, 0.0f}, 2);
    front.color = {0.0f, 1.0f, 0.0f, 1.0f};
    Place(Solid("red", 100, 100, 100.0f, 255, 0, 0), {0.5f, 0.0f, 0.0f}, 1);
    Draw();
    // Green spans x from -0.5 to 0.5 and red from 0 to 1: 0.25 lies in both, 0.8 only in red and
    // -0.25 only in green.
    const Pixel overlap = At(PixelX(0.25f), PixelY(0.0f));
    EXPECT_GT(overlap.g, 200);
    EXPECT_LT(overlap.r, 40);
    EXPECT_TRUE(IsRed(At(PixelX(0.8f), PixelY(0.0f))));

    // At half alpha, green contributes 255 x 0.5, about 128, and the red beneath keeps the same
    // share. Over the black background only the green half remains.
    front.color = {0.0f, 1.0f, 0.0f, 0.5f};
    Draw();
    const Pixel blended = At(PixelX(0.25f), PixelY(0.0f));
    EXPECT_NEAR(blended.g, 128, 8);
    EXPECT_NEAR(blended.r, 128, 8);
    EXPECT_NEAR(At(PixelX(-0.25f), PixelY(0.0f)).g, 128, 8);
}

TEST_F(SpriteRendererTest, DisabledOrInactiveRenderersAreNotDrawn) {
    SpriteRenderer& renderer = Place(Solid("red", 100, 100, 100.0f, 255, 0, 0), {0.0f, 0.0f, 0.0f});
    renderer.SetEnabled(false);
    Draw();
    EXPECT_EQ(Count(0, 0, kWidth, kHeight, IsRed), 0);
    // The component is enabled again first, so the inactive object alone must hide the sprite.
    renderer.SetEnabled(true);
    renderer.gameObject().SetActive(false);
    Draw();
    EXPECT_EQ(Count(0, 0, kWidth, kHeight, IsRed), 0);
}

TEST_F(SpriteRendererTest, ManifestSpritesKeepTheirPivotAndSize) {
    auto pillar = Render().LoadSprite("pillar");
    ASSERT_TRUE(pillar);
    EXPECT_FALSE(pillar->fallback);
    EXPECT_EQ(pillar->pivot, (Vec2{0.5f, 1.0f}));
    EXPECT_FLOAT_EQ(pillar->WorldSize().x, 1.0f);
    // Compares pointers: a second load by name hands back the same shared sprite.
    EXPECT_EQ(Render().LoadSprite("pillar"), pillar);
}

TEST_F(SpriteRendererTest, SavedFrameIsAPngOfTheOutputSize) {
    Place(Solid("red", 100, 100, 100.0f, 255, 0, 0), {0.0f, 0.0f, 0.0f});
    Draw();
    const platform::testing::TempDir dir;
    const std::filesystem::path png = dir.Path() / "frame.png";
    ASSERT_TRUE(Render().SavePng(png.string()));
    std::ifstream in(png, std::ios::binary);
    // A PNG opens with an 8-byte signature, then the header chunk's 4-byte length and 4-byte type,
    // so width starts at byte 16 and height at byte 20. The name PNG follows one leading byte.
    char header[24] = {};
    in.read(header, sizeof header);
    ASSERT_TRUE(in);
    EXPECT_EQ(std::string(header + 1, 3), "PNG");
    // PNG stores numbers with the high byte first: bytes 0, 0, 1, 64 make 256 + 64 = 320. Without
    // the unsigned casts a byte above 127 could turn negative and spoil the sum.
    const auto be32 = [&](int at) {
        return (static_cast<unsigned char>(header[at]) << 24) |
               (static_cast<unsigned char>(header[at + 1]) << 16) |
               (static_cast<unsigned char>(header[at + 2]) << 8) | static_cast<unsigned char>(header[at + 3]);
    };
    EXPECT_EQ(be32(16), kWidth);
    EXPECT_EQ(be32(20), kHeight);
    // A folder that does not exist makes saving return false.
    EXPECT_FALSE(Render().SavePng("/nonexistent-dir/frame.png"));
}

}  // namespace
}  // namespace engine::testing
