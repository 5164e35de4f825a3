#include "app/LandingPrediction.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>

namespace app {
namespace {

using Question = LandingPrediction::Question;

// The piece standing on a pillar a little lower than the next one, as in play.
Question Standing() { return {{-1.5f, -0.6f}, 0.635f, -1.2f, -9.81f, 0.02f}; }

std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

TEST(LandingPredictionTest, AFlightComesDownOnTheTopAheadOrNeverGetsAboveIt) {
    const auto landing = LandingPrediction::Fly(Standing());
    ASSERT_TRUE(landing);
    EXPECT_GT(*landing, Standing().from.x + 1.0f);
    Question high = Standing();
    high.topY = 20.0f;
    EXPECT_FALSE(LandingPrediction::Fly(high)) << "a top out of the arc's reach";
}

// Asked again unchanged, the answer is the flight's to the bit; any change of the question, down to the
// last bit of a coordinate, is a question of its own.
TEST(LandingPredictionTest, EachQuestionGetsItsOwnFlightAndARepeatGetsTheSameAnswer) {
    const std::function<void(Question&)> changes[] = {
        [](Question& q) { q.from.x += 0.25f; },
        [](Question& q) { q.from.y = std::nextafter(q.from.y, 1.0f); },
        [](Question& q) { q.mass = 0.7f; },
        [](Question& q) { q.topY -= 0.5f; },
        [](Question& q) { q.gravity = -12.0f; },
        [](Question& q) { q.step = 0.01f; },
    };
    LandingPrediction prediction;
    Question asked = Standing();
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        changes[i](asked);
        const auto expected = LandingPrediction::Fly(asked);
        const auto first = prediction.LandingX(asked);
        const auto again = prediction.LandingX(asked);
        ASSERT_EQ(first.has_value(), expected.has_value());
        ASSERT_EQ(again.has_value(), expected.has_value());
        if (!expected) continue;
        EXPECT_EQ(Bits(*first), Bits(*expected));
        EXPECT_EQ(Bits(*again), Bits(*expected));
    }
}

}  // namespace
}  // namespace app
