#include "engine/render/TurnedPictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/DrawnEngine.h"
#include "engine/render/SpriteRenderer.h"

namespace engine::testing {
namespace {

class TurnedPicturesTest : public DrawnEngine {
protected:
    TurnedPicturesTest() { MakeCamera(); }

    std::shared_ptr<Sprite> Gradient(const std::string& name) {
        constexpr int kSize = 64;
        const std::vector<std::uint8_t> rgba = GradientPixels(kSize, 200);
        return Render().SpriteFromPixels(name, rgba.data(), kSize, kSize, 32.0f);
    }

    SpriteRenderer& Turned(std::shared_ptr<Sprite> sprite, Color tint) {
        GameObject& object = engine_.scene().CreateObject("Turned");
        object.transform.SetRotation(33.0f);
        object.transform.localScale = {2.5f, 2.5f, 1.0f};
        auto& renderer = object.AddComponent<SpriteRenderer>();
        renderer.sprite = std::move(sprite);
        renderer.color = tint;
        return renderer;
    }
};

// Drawn again from its scratch picture, and later with its tint drawn into that picture, a turned picture
// looks as it did when first drawn; a new tint after that is not mixed with the one drawn in.
TEST_F(TurnedPicturesTest, ATurnedPictureLooksTheSameFrameAfterFrameWhateverItsTint) {
    const Color tint{1.0f, 0.7f, 0.5f, 0.6f};
    SpriteRenderer& renderer = Turned(Gradient("kept"), tint);
    Draw();
    const std::vector<std::uint8_t> first = pixels_;
    for (int frame = 0; frame < 4; ++frame) {
        Draw();
        EXPECT_LE(LargestDifference(first, pixels_), 2) << "frame " << frame + 2;
    }

    const Color other{0.4f, 1.0f, 1.0f, 0.9f};
    renderer.color = other;
    Draw();
    const std::vector<std::uint8_t> retinted = pixels_;
    renderer.gameObject().SetActive(false);
    Turned(Gradient("fresh"), other);
    Draw();
    EXPECT_LE(LargestDifference(retinted, pixels_), 2);
}

}  // namespace
}  // namespace engine::testing
