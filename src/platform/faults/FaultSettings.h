#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace platform {

// How a service misbehaves on purpose, so that every failure path of the game can be driven from tests
// and by hand: each answer comes `latencyMs` after its call, a share of the calls (0 = none, 1 = all)
// fails as an unreachable service would, and a share of the replies is lost after the service did the
// work. The seed makes the same calls fail from one run to the next.
struct FaultSettings {
    int latencyMs = 0;
    double failureShare = 0.0;
    double lostReplyShare = 0.0;
    std::uint64_t seed = 0;

    // Whether any fault is asked for at all.
    bool Active() const { return latencyMs > 0 || failureShare > 0.0 || lostReplyShare > 0.0; }

    // Reads {"latencyMs": 200, "failureShare": 0.25, "lostReplyShare": 0.1, "seed": 7}; a missing key
    // keeps its default. A value out of range or of the wrong type, or a key it does not know, throws
    // std::runtime_error starting with `context` (where the settings came from) and naming the key: a
    // fault asked for and dropped would let a test of a failure path pass without any failure.
    static FaultSettings FromJson(const nlohmann::json& json, const std::string& context);
};

}  // namespace platform
