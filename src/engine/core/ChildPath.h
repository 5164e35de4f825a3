#pragma once

#include <optional>
#include <vector>

namespace engine {

class GameObject;

// Where an object sits below another, as child indices from the top: a component copied with its tree
// (Scene::Instantiate) keeps paths to the parts it points at, and finds the copies' parts again by them.
using ChildPath = std::vector<int>;

// The path from `root` down to `target`; nothing when `target` is not `root` or below it.
std::optional<ChildPath> PathBelow(const GameObject& root, const GameObject& target);
// The object at `path` below `root`, or null when the tree has no such place.
GameObject* FollowPath(GameObject& root, const ChildPath& path);

}  // namespace engine
