#pragma once

#include <optional>

#include "engine/core/Math.h"

namespace app {

// Where the piece would come down on a pillar top if it jumped now, following the same integration as
// the physics step. The bot asks every frame it stands; a frame without a physics step leaves the piece
// and the pillar where they were, so the same question gets the answer already worked out (a flight of up
// to 400 steps) instead of working it out again.
class LandingPrediction {
public:
    struct Question {
        engine::Vec2 from;  // the piece's centre
        float mass;
        float topY;  // the pillar's top
        float gravity;
        float step;
    };

    // Empty when the arc never gets above the top.
    std::optional<float> LandingX(const Question& question);

    // The flight itself, worked out in full.
    static std::optional<float> Fly(const Question& question);

private:
    std::optional<Question> asked_;
    std::optional<float> answer_;
};

}  // namespace app
