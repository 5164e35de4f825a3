#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one seeded source of randomness of a run: the same seed gives the same pillars and colours.
// The mapping from raw bits to ranges is our own, so it does not depend on the standard library's
// distributions.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : generator_(seed) {}

    // Uniform in [min, max], both ends included.
    float Range(float min, float max) {
        constexpr std::uint32_t kSteps = (1u << 24) - 1u;
        const std::uint32_t bits = static_cast<std::uint32_t>(generator_() >> 40);
        return min + (max - min) * (static_cast<float>(bits) / static_cast<float>(kSteps));
    }
    // Uniform in [min, maxExclusive).
    int Range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        const auto span = static_cast<std::uint64_t>(maxExclusive - min);
        return min + static_cast<int>(generator_() % span);
    }

private:
    std::mt19937_64 generator_;
};

}  // namespace engine
