#include "engine/video/VideoStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

std::vector<std::uint8_t> Clip(const std::string& name) {
    std::ifstream file(std::string(PILLARHOP_ASSETS_DIR) + "/clips/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Pictures are decoded ahead; once stopped, none of them is handed out, and the stream still goes away
// cleanly whether its thread has ended yet or not.
TEST(VideoStreamTest, AStoppedStreamHandsOutNoMorePictures) {
    MainThreadQueue queue;
    VideoStream stream(Clip("promo_1.mp4"), true, &queue);
    ASSERT_TRUE(queue.WaitForExpected(std::chrono::seconds(5)));
    queue.Drain();
    const auto first = stream.TakeDue(0.0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rgba.size(), 320u * 180u * 4u);
    stream.Stop();
    EXPECT_FALSE(stream.TakeDue(1e6));
    stream.Stop();
    EXPECT_FALSE(stream.Error());
}

}  // namespace
}  // namespace engine
