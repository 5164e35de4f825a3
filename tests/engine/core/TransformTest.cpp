#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/HeadlessEngine.h"

namespace engine {
namespace {

// One level of a chain of objects: its local position, rotation and scale.
struct Level {
    Vec3 position;
    float rotation;
    Vec3 scale;
};

struct Chain {
    const char* name;
    std::vector<Level> levels;  // the root first
};

std::ostream& operator<<(std::ostream& out, const Chain& chain) { return out << chain.name; }

bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

class TransformPoseTest : public testing::HeadlessEngine, public ::testing::WithParamInterface<Chain> {};

// Visibility, and with it which pillar leaves the view when, reads the pose in one walk; a seeded run
// stays the same only if it agrees to the bit with the values read one by one.
TEST_P(TransformPoseTest, TheWorldPoseIsTheValuesReadOneByOne) {
    GameObject* parent = nullptr;
    for (const Level& level : GetParam().levels) {
        GameObject& object = Create("Level", parent);
        object.transform.localPosition = level.position;
        object.transform.localRotation = level.rotation;
        object.transform.localScale = level.scale;
        parent = &object;
    }
    const Transform& t = parent->transform;
    const Transform::Pose pose = t.WorldPose();
    const Vec3 position = t.Position();
    const Vec3 scale = t.LossyScale();
    EXPECT_TRUE(SameBits(pose.position.x, position.x) && SameBits(pose.position.y, position.y) &&
                SameBits(pose.position.z, position.z))
        << pose.position.x << " " << position.x << ", " << pose.position.y << " " << position.y;
    EXPECT_TRUE(SameBits(pose.rotation, t.Rotation())) << pose.rotation << " " << t.Rotation();
    EXPECT_TRUE(SameBits(pose.scale.x, scale.x) && SameBits(pose.scale.y, scale.y) &&
                SameBits(pose.scale.z, scale.z));
}

INSTANTIATE_TEST_SUITE_P(Chains, TransformPoseTest,
                         ::testing::Values(Chain{"Root", {{{1.5f, -2.25f, 0.5f}, 30.0f, {2.0f, 0.5f, 1.0f}}}},
                                           Chain{"Unturned",
                                                 {{{3.0f, 1.0f, 0.0f}, 0.0f, {1.0f, 1.0f, 1.0f}},
                                                  {{0.1f, 0.7f, -1.0f}, 0.0f, {1.3f, 0.9f, 1.0f}},
                                                  {{-0.2f, 0.3f, 0.0f}, 0.0f, {0.5f, 2.0f, 1.0f}}}},
                                           Chain{"TurnedAndMirrored",
                                                 {{{-4.0f, 2.5f, 0.0f}, 17.5f, {1.0f, -1.0f, 1.0f}},
                                                  {{0.3f, -0.8f, 2.0f}, -63.0f, {-1.7f, 0.6f, 2.0f}},
                                                  {{1.1f, 0.05f, 0.0f}, 101.0f, {0.25f, 3.0f, 1.0f}},
                                                  {{-0.6f, 0.9f, 0.5f}, -0.0f, {1.0f, 1.0f, 1.0f}}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
