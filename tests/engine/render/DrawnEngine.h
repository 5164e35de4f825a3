/*
 * Gives render tests an engine that draws offscreen, plus helpers to build cameras and sprites,
 * run frames and inspect the result. Draw runs a frame and copies the output into pixels_, which
 * At and Count then read, so a test has to fill pixels_ before using either. RunFrames advances
 * the engine without drawing and leaves pixels_ as it was.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"

namespace engine::testing {

// A headless engine with a 180 x 320 offscreen target, for tests that look at drawn pixels.
class DrawnEngine : public ::testing::Test {
protected:
    static constexpr int kWidth = 180;
    static constexpr int kHeight = 320;
    static constexpr float kFrame = 1.0f / 60.0f;

    // Channels are ints so that sums and differences of them do not wrap as bytes would.
    struct Pixel {
        int r, g, b, a;
    };

    explicit DrawnEngine(std::string assetsDir = "") : engine_(Options(std::move(assetsDir))) {}

    static EngineOptions Options(std::string assetsDir) {
        EngineOptions options;
        options.headless = true;
        options.width = kWidth;
        options.height = kHeight;
        options.assetsDir = std::move(assetsDir);
        return options;
    }

    RenderSystem& Render() { return engine_.render(); }

    Camera& MakeCamera(Vec3 position = {0.0f, 0.0f, -10.0f}) {
        GameObject& object = engine_.scene().CreateObject("Main Camera");
        object.transform.localPosition = position;
        auto& camera = object.AddComponent<Camera>();
        // Opaque black, so that IsBlack finds the pixels nothing was drawn on.
        camera.backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
        return camera;
    }

    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) engine_.Frame(kFrame, false);
    }

    // Runs a drawn frame and reads it back.
    void Draw() {
        engine_.Frame(kFrame, true);
        pixels_ = Render().ReadPixels();
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(pixels_.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    }

    // x from the left, y from the top, as SDL reads the frame.
    Pixel At(int x, int y) const {
        // Rows are packed with four bytes a pixel: (90, 160) starts at (160 * 180 + 90) * 4 =
        // 115560. Nothing checks the range, so x and y must lie inside the frame.
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
    }

    // Counts over a half-open area: x1 and y1 are left out, so (0, 0, kWidth, kHeight) covers the
    // whole frame.
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(Pixel)>& match) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (match(At(x, y))) ++n;
        return n;
    }

    // The limits leave room for rounding and slight blending. Shades between them match none of
    // the three, and pure red is not lit, as its sum is only 255.
    static bool IsRed(Pixel p) { return p.r > 200 && p.g < 40 && p.b < 40; }
    static bool IsBlack(Pixel p) { return p.r < 20 && p.g < 20 && p.b < 20; }
    static bool IsLit(Pixel p) { return p.r + p.g + p.b > 300; }

    // A sprite of one colour, pivot at its centre unless given.
    std::shared_ptr<Sprite> Solid(const std::string& name, int w, int h, float ppu, std::uint8_t r,
                                  std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4));
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = r;
            rgba[i + 1] = g;
            rgba[i + 2] = b;
            rgba[i + 3] = a;
        }
        return Render().SpriteFromPixels(name, rgba.data(), w, h, ppu);
    }

    // A size x size gradient of `blue`, half transparent, so a picture sampled, stretched or tinted wrongly
    // shows.
    static std::vector<std::uint8_t> GradientPixels(int size, std::uint8_t blue) {
        // Sizes up to 64 keep each channel in a byte: at x = y = 63 red is 252, green 3 and alpha
        // 246. Beyond that red and green wrap round and the ramp repeats.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                std::uint8_t* p = &rgba[static_cast<std::size_t>(y * size + x) * 4];
                p[0] = static_cast<std::uint8_t>(x * 4);
                p[1] = static_cast<std::uint8_t>(255 - y * 4);
                p[2] = blue;
                p[3] = static_cast<std::uint8_t>(120 + (x + y));
            }
        }
        return rgba;
    }

    static int LargestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        // Buffers of unequal size count as the largest possible difference, so a comparison with a
        // tolerance cannot pass on the part they share.
        int largest = a.size() == b.size() ? 0 : 255;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            largest = std::max(largest, std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])));
        return largest;
    }

    Engine engine_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace engine::testing
