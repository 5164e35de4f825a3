#pragma once

#include "engine/core/Behaviour.h"

namespace economy {

// The celebration after a purchase: the effect's object bursts out from a small size and fades away
// over `duration`. The store destroys the played copy afterwards.
class Firework : public engine::Cloneable<Firework, engine::Behaviour> {
public:
    float duration = 1.2f;
    float startScale = 0.2f;
    float endScale = 1.6f;

    void Start() override;
};

}  // namespace economy
