#pragma once

#include <box2d/b2_world.h>

#include <memory>

namespace bench {

// A plain Box2D world holding copies of another world's bodies (type, pose, velocities, mass, fixtures)
// and joints, with its settings: the same physics the engine steps, without the engine around it.
class BareWorld {
public:
    explicit BareWorld(b2World& original);  // only read

    // One 0.02 s step with the engine's iteration counts.
    void Step();
    int BodyCount() const { return world_->GetBodyCount(); }
    int JointCount() const { return world_->GetJointCount(); }

private:
    std::unique_ptr<b2World> world_;
};

}  // namespace bench
