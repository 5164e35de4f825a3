#pragma once

#include <vector>

namespace engine {

class Engine;
class Renderer;

// Tells behaviours when their object stops being seen. Each frame, after LateUpdate and whether the frame
// is drawn or not, every enabled world renderer of a live object is tested against the main camera's
// view: one that was visible and no longer is sends OnBecameInvisible to every enabled behaviour of its
// object. A renderer that was never seen sends nothing; a disabled one just forgets it was seen.
class VisibilitySystem {
public:
    void Check(Engine& engine);

private:
    std::vector<Renderer*> left_;  // kept between frames, so a frame that sends nothing allocates nothing
};

}  // namespace engine
