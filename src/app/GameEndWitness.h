#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace app {

// Rides on the player piece next to its own behaviour and notes how a game ended in the current
// frame: a pillar contact that did not settle the piece is a side hit; leaving the view is the other end,
// by its top or its bottom.
class GameEndWitness : public engine::Cloneable<GameEndWitness, engine::Behaviour> {
public:
    std::string seenThisFrame;

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnBecameInvisible() override;
};

}  // namespace app
