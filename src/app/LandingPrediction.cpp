/*
 * Works out where a jump would come down by stepping through the flight, and remembers the last
 * question with its answer. LandingX returns the stored answer while the question stays the same
 * and otherwise runs Fly, which keeps no state and can be called directly.
 */
#include "app/LandingPrediction.h"

#include <bit>
#include <cstdint>

#include "game/GameManager.h"

namespace app {

namespace {

constexpr float kPieceHalfHeight = 0.4f;
constexpr float kGravityScale = 3.0f;

// Bit for bit, so a zero of the other sign or a NaN is a question of its own.
bool Same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

bool Same(const LandingPrediction::Question& a, const LandingPrediction::Question& b) {
    return Same(a.from.x, b.from.x) && Same(a.from.y, b.from.y) && Same(a.mass, b.mass) &&
           Same(a.topY, b.topY) && Same(a.gravity, b.gravity) && Same(a.step, b.step);
}

}  // namespace

std::optional<float> LandingPrediction::LandingX(const Question& question) {
    // An empty answer is remembered too, so it is `asked_` that tells whether anything is stored.
    if (asked_ && Same(*asked_, question)) return answer_;
    asked_ = question;
    answer_ = Fly(question);
    return answer_;
}

std::optional<float> LandingPrediction::Fly(const Question& question) {
    const float mass = question.mass;
    const float step = question.step;
    const float gravity = question.gravity;
    const float topY = question.topY;
    engine::Vec2 v{game::GameManager::kJumpForce.x / mass * step,
                   game::GameManager::kJumpForce.y / mass * step};
    engine::Vec2 p = question.from;
    bool wasAbove = false;
    for (int i = 0; i < 400; ++i) {
        // The speed changes before the position does; the other order would give a slightly
        // different arc.
        v.y += gravity * kGravityScale * step;
        const engine::Vec2 next{p.x + v.x * step, p.y + v.y * step};
        const float bottom = p.y - kPieceHalfHeight;
        const float nextBottom = next.y - kPieceHalfHeight;
        // A fall counts only after the foot has been level with the top or above it, so a piece
        // still below is not taken as landed.
        if (bottom >= topY) wasAbove = true;
        if (wasAbove && v.y < 0.0f && nextBottom <= topY) {
            // With the foot 0.3 above the top and then 0.1 below it, t is 0.3 / 0.4 = 0.75, so the
            // landing lies three quarters along this step.
            const float t = (bottom - topY) / (bottom - nextBottom);
            return p.x + (next.x - p.x) * t;
        }
        p = next;
    }
    return std::nullopt;
}

}  // namespace app
