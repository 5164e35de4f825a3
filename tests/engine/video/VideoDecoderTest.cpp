#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/video/VideoDecoder.h"

namespace engine {
namespace {

std::vector<std::uint8_t> Clip(const std::string& name, const std::string& folder = "clips") {
    std::ifstream file(std::string(PILLARHOP_ASSETS_DIR) + "/" + folder + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST(VideoDecoderTest, AClipDecodesToRgbaFramesInTimeOrder) {
    VideoDecoder decoder(Clip("promo_1.mp4"), false);
    ASSERT_EQ(decoder.Width(), 320);
    ASSERT_EQ(decoder.Height(), 180);
    VideoFrame frame;
    int frames = 0;
    double last = -1.0;
    bool coloured = false;
    // Red and blue of the centre pixel differ once the clip shows colour.
    constexpr std::size_t kCentre = std::size_t{4} * (90 * 320 + 160);
    while (decoder.Next(frame)) {
        ASSERT_EQ(frame.rgba.size(), 320u * 180u * 4u);
        EXPECT_GT(frame.time, last);
        last = frame.time;
        coloured = coloured || frame.rgba[kCentre] != frame.rgba[kCentre + 2];
        ++frames;
    }
    EXPECT_EQ(frames, 125);
    EXPECT_NEAR(last, 4.96, 0.01);
    EXPECT_TRUE(coloured);
    EXPECT_EQ(frame.rgba[3], 255);
}

// 360 pixels of RGBA are 1440 bytes a row, no whole number of vector blocks: the rows must come out
// tightly packed, each where it belongs, with nothing written past the picture.
TEST(VideoDecoderTest, APictureWhoseRowsAreNotVectorAlignedComesOutWhole) {
    VideoDecoder decoder(Clip("sky_stack.mp4", "ads"), false);
    ASSERT_EQ(decoder.Width(), 360);
    ASSERT_EQ(decoder.Height(), 640);
    VideoFrame frame;
    ASSERT_TRUE(decoder.Next(frame));
    ASSERT_EQ(frame.rgba.size(), 360u * 640u * 4u);
    // The advert's background runs from light blue at the top to deeper blue at the bottom, edge to edge.
    const auto pixel = [&](int x, int y) { return frame.rgba.data() + std::size_t{4} * (y * 360 + x); };
    for (const int x : {0, 359}) {
        EXPECT_GT(pixel(x, 2)[2], 200) << "top row, x " << x;
        EXPECT_GT(pixel(x, 2)[1], pixel(x, 637)[1]) << "the gradient runs down, x " << x;
    }
}

TEST(VideoDecoderTest, ALoopingClipStartsOverWithTimeGoingOn) {
    VideoDecoder decoder(Clip("promo_2.mp4"), true);
    VideoFrame frame;
    double last = -1.0;
    for (int i = 0; i < 125 * 2 + 10; ++i) {
        ASSERT_TRUE(decoder.Next(frame)) << "frame " << i;
        ASSERT_GT(frame.time, last) << "frame " << i;
        last = frame.time;
    }
    // Two whole passes of five seconds, then ten frames of 0.04 s into the third.
    EXPECT_NEAR(frame.time, 10.36, 0.01);
}

TEST(VideoDecoderTest, BytesThatAreNoClipAreRefused) {
    const std::vector<std::uint8_t> clip = Clip("promo_1.mp4");
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        std::vector<std::uint8_t>(4096, 0x5a),
        std::vector<std::uint8_t>(clip.begin(), clip.begin() + 200)};
    for (const auto& bytes : cases)
        EXPECT_THROW(VideoDecoder(bytes, true), VideoError) << bytes.size() << " bytes";
}

}  // namespace
}  // namespace engine
