#include "engine/render/ScaledPictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/DrawnEngine.h"
#include "engine/render/SpriteRenderer.h"

namespace engine::testing {
namespace {

constexpr int kSize = 64;

class ScaledPicturesTest : public DrawnEngine {
protected:
    ScaledPicturesTest() { MakeCamera(); }

    // Stretched 2.5 times across and 4 times up, tinted; `x` moves it, past the frame's edge if need be.
    SpriteRenderer& Stretched(std::shared_ptr<Sprite> sprite, float x) {
        GameObject& object = engine_.scene().CreateObject("Stretched");
        object.transform.localPosition = {x, 0.0f, 0.0f};
        object.transform.localScale = {2.5f, 4.0f, 1.0f};
        auto& renderer = object.AddComponent<SpriteRenderer>();
        renderer.sprite = std::move(sprite);
        renderer.color = {1.0f, 0.7f, 0.5f, 0.6f};
        return renderer;
    }
};

// From its second frame a stretched picture is copied from the picture kept for it: it looks as SDL drew
// it stretched, whole and reaching past the frame's edge.
TEST_F(ScaledPicturesTest, AKeptPictureLooksAsTheStretchedCopyDid) {
    for (const float x : {0.0f, 2.2f}) {
        SCOPED_TRACE(x);
        const std::vector<std::uint8_t> rgba = GradientPixels(kSize, 200);
        SpriteRenderer& renderer =
            Stretched(Render().SpriteFromPixels("kept", rgba.data(), kSize, kSize, 32.0f), x);
        Draw();
        const std::vector<std::uint8_t> first = pixels_;
        for (int frame = 0; frame < 3; ++frame) {
            Draw();
            EXPECT_LE(LargestDifference(first, pixels_), 2) << "frame " << frame + 2;
        }
        engine_.scene().Destroy(renderer.gameObject());
    }
}

// A picture whose pixels were replaced (a video's frame) is stretched afresh, never shown as it was.
TEST_F(ScaledPicturesTest, NewPixelsAreNeverShownAsTheOldOnes) {
    const std::vector<std::uint8_t> blue = GradientPixels(kSize, 200);
    const std::vector<std::uint8_t> yellow = GradientPixels(kSize, 10);
    std::shared_ptr<Sprite> video = Render().CreateStreamingSprite("video", kSize, kSize);
    ASSERT_TRUE(Render().UpdateStreamingSprite(*video, blue.data(), kSize * 4));
    Stretched(video, 0.0f);
    for (int frame = 0; frame < 3; ++frame) Draw();

    ASSERT_TRUE(Render().UpdateStreamingSprite(*video, yellow.data(), kSize * 4));
    Draw();
    const std::vector<std::uint8_t> replaced = pixels_;
    std::shared_ptr<Sprite> fresh = Render().SpriteFromPixels("fresh", yellow.data(), kSize, kSize, 32.0f);
    video->texture = fresh->texture;
    Draw();
    EXPECT_LE(LargestDifference(replaced, pixels_), 2);
}

}  // namespace
}  // namespace engine::testing
